// Pattern input over the HUD's points, tiers, discovery in catalogue order and random rebinding,
// the delayed cast by name, the casting cycle of the character's clips, the ragdoll death, and
// the first-frame data and camera hand-back of the ultimate manager.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "CastingFixture.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale::test {

// Stands in for the skill catalogue: records when its casting operations are called.
constexpr const char* kPrefixes[4] = {"UseDuoSkill", "UseTrioSkill", "UseQuadraSkill", "UsePentaSkill"};

// The character reaches these operations by their registered names, so a test adds the recorder to
// the character's own object. It must be added after StripCatalogue, which removes any component
// that offers UseDuoSkill1, this one included.
class CastRecorder : public sc::Behaviour {
  SC_OBJECT(CastRecorder)
 public:
  struct Call {
    std::string name;
    float time;
  };
  std::vector<Call> calls;
  // T is the zero-based tier and N the one-based spell number: Use<2, 7> records
  // "UseQuadraSkill7". One instance per spell lets a method without arguments know its own name.
  template <int T, int N>
  void Use() {
    // Game time, so a call can be compared with LastPlayed even when the time scale is not 1.
    calls.push_back({kPrefixes[T] + std::to_string(N), sc::Time::time()});
  }
};

namespace {
// T is given by the caller and N deduced from the sequence. The sequence runs 0 to 9, hence the +
// 1: tier 0 publishes UseDuoSkill1 to UseDuoSkill10.
template <int T, int... N>
void PublishTier(sc::TypeBuilder<CastRecorder>& t, std::integer_sequence<int, N...>) {
  (t.Method(kPrefixes[T] + std::to_string(N + 1), &CastRecorder::Use<T, N + 1>), ...);
}
}  // namespace

// Four tiers of ten, matching the catalogue the fixture builds; a spell left out here would be
// cast without being recorded.
SC_REGISTER(CastRecorder, sc::Behaviour) {
  PublishTier<0>(t, std::make_integer_sequence<int, 10>());
  PublishTier<1>(t, std::make_integer_sequence<int, 10>());
  PublishTier<2>(t, std::make_integer_sequence<int, 10>());
  PublishTier<3>(t, std::make_integer_sequence<int, 10>());
}

TEST_F(CastingTest, AStrokeOverZeroOneZeroTwoRecordsFourPointsAndCastsTheTrioZeroOneTwo) {
  Play();
  Pointer(sc::PointerPhase::Down, PointAt(0));
  Pointer(sc::PointerPhase::Move, PointAt(1));
  Pointer(sc::PointerPhase::Move, PointAt(0));
  Pointer(sc::PointerPhase::Move, PointAt(2));
  // The release is held back for a later frame, so the raw pattern can be seen before TestSkill
  // reduces it.
  Frame();
  EXPECT_EQ(chara()->currentSkillID, "0102") << "revisiting an earlier point is accepted while drawing";
  EXPECT_TRUE(chara()->animator->GetBool("Jutsuing"));
  EXPECT_GE(LastPlayed("Sign"), 0) << "each accepted point plays the seal sound";
  EXPECT_TRUE(hud_->line) << "a trail line grows from the last point";

  Pointer(sc::PointerPhase::Up, PointAt(2));
  Frame();
  // The release drops repeated points and keeps the first of each: "0102" becomes "012". Three
  // distinct points make it a trio, although four were recorded.
  EXPECT_EQ(chara()->currentSkillID, "012");
  EXPECT_EQ(hud_->lastSpell, "012");
  EXPECT_EQ(Stored("trioSkill012"), 1) << "the first trio pattern discovers trio spell 1";
  EXPECT_EQ(Stored("currentTrioSkillMax"), 1);
  EXPECT_EQ(chara()->currentTrioSkillMax, 1);
  EXPECT_EQ(Stored("Trio1"), 1) << "the discovered spell is marked known under its name";
  // The stroke passed through 0 and 1 first, but a pattern is bound at the release, so its
  // beginning leaves no duo binding.
  EXPECT_EQ(Stored("duoSkill01"), 0);
  EXPECT_TRUE(player_->usingPower);
}

TEST_F(CastingTest, ImmediateRepeatsAndReturnsToTheSamePointRecordItOnce) {
  Play();
  struct Case {
    std::vector<sc::Vec2> path;  // press at the first, drag through the rest
    std::string drawn;
  };
  // The points' centres lie at y 444 and 594 and each is 120 high, so y 2400 is far from them all.
  const sc::Vec2 away(624, 2400);  // empty screen, off every point
  const Case cases[] = {
      {{PointAt(3), away, PointAt(3), PointAt(1)}, "31"},       // leaving point 3 and re-entering it
      {{PointAt(1), PointAt(0), PointAt(1)}, "101"},           // not an immediate repeat: kept
      {{PointAt(4), PointAt(4) + sc::Vec2(20, 0), away}, "4"},  // moving inside a point
  };
  for (const Case& c : cases) {
    Pointer(sc::PointerPhase::Down, c.path.front());
    for (size_t i = 1; i < c.path.size(); ++i) Pointer(sc::PointerPhase::Move, c.path[i]);
    Frame();
    EXPECT_EQ(chara()->currentSkillID, c.drawn);
    // The pattern is emptied before the pointer is cancelled, so that ending the press has nothing
    // left to cast and the next case starts from an empty pattern.
    chara()->ClearSkillChoice();
    Pointer(sc::PointerPhase::Cancel, c.path.back());
    Frame();
  }
}

TEST_F(CastingTest, PatternLengthPicksTheTierAndItsStoredKeys) {
  Play();
  struct Case {
    std::string points;
    std::string binding, countKey, firstSpell;
  };
  const Case cases[] = {
      {"01", "duoSkill01", "currentDuoSkillMax", "Duo1"},
      {"210", "trioSkill210", "currentTrioSkillMax", "Trio1"},
      {"3012", "quadraSkill3012", "currentQuadraSkillMax", "Quadra1"},
      {"43210", "pentaSkill43210", "currentPentaSkillMax", "Penta1"},
      {"012345", "pentaSkill012345", "currentPentaSkillMax", "Penta2"},  // six distinct points: penta
      {"0", "", "", ""},
  };
  for (const Case& c : cases) {
    // Feeding the ids directly goes round the HUD, which has five points; the id "5" of the
    // six-point case could not be drawn there.
    for (char d : c.points) chara()->AddPointID(std::string(1, d));
    chara()->TestSkill();
    if (c.binding.empty()) {
      EXPECT_FALSE(player_->usingPower) << c.points;
    } else {
      EXPECT_GT(Stored(c.binding), 0) << c.points;
      // This holds because every pattern in the table is new: it takes the next free spell of its
      // tier, so binding and count rise together. For "012345" both are 2, after "43210" took 1.
      EXPECT_EQ(Stored(c.countKey), Stored(c.binding)) << c.points;
      EXPECT_EQ(Stored(c.firstSpell), Stored(c.binding)) << c.points;
      EXPECT_TRUE(player_->usingPower) << c.points;
    }
    // Also ends the cast; while usingPower is set, TestSkill would ignore the next pattern.
    chara()->ClearSkillChoice();
  }
  EXPECT_EQ(Stored("currentPentaSkillMax"), 2);
}

TEST_F(CastingTest, NewDuoPatternsBindToDuoSpellsInOrderAndStayBound) {
  Play();
  auto* rec = chara()->gameObject()->AddComponent<CastRecorder>();
  // The 0.6 s outlast the half-second delay before the casting operation, so the call is recorded
  // before the choice is cleared.
  auto cast = [&](const std::vector<int>& pts) {
    Stroke(pts);
    Seconds(0.6f);
    chara()->ClearSkillChoice();
    Seconds(0.3f);  // the disk grows back from its casting size
  };
  cast({0, 1});
  EXPECT_EQ(Stored("duoSkill01"), 1);
  EXPECT_EQ(Stored("currentDuoSkillMax"), 1);
  cast({1, 0});  // the reverse order is another pattern
  EXPECT_EQ(Stored("duoSkill10"), 2);
  EXPECT_EQ(Stored("currentDuoSkillMax"), 2);
  EXPECT_EQ(Stored("Duo2"), 2);
  cast({0, 1});
  EXPECT_EQ(Stored("duoSkill01"), 1) << "a binding is never changed";
  EXPECT_EQ(Stored("currentDuoSkillMax"), 2) << "a known pattern discovers nothing";
  // Three casts give three calls, though the third discovered nothing: a known pattern is still
  // cast, with the spell it was bound to.
  ASSERT_EQ(rec->calls.size(), 3u);
  EXPECT_EQ(rec->calls[0].name, "UseDuoSkill1");
  EXPECT_EQ(rec->calls[1].name, "UseDuoSkill2");
  EXPECT_EQ(rec->calls[2].name, "UseDuoSkill1");

  // A new character of the next level reads the counts back from the store.
  player_->InitCharacter();
  Frame();
  ASSERT_NE(chara(), nullptr);
  // The new character comes with its own catalogue, so it has to be stripped again.
  StripCatalogue();
  EXPECT_EQ(chara()->currentDuoSkillMax, 2);
  EXPECT_EQ(chara()->currentTrioSkillMax, 0);
}

TEST_F(CastingTest, AFullTierBindsNewPatternsToRandomSpellsAndKeepsItsCount) {
  // Ten is the size of the duo tier, so no undiscovered spell is left to hand out in order.
  data_->SetWhateverInt("currentDuoSkillMax", 10);
  player_->InitCharacter();  // the count is read at creation
  StripCatalogue();
  Play();
  ASSERT_EQ(chara()->currentDuoSkillMax, 10);
  auto* rec = chara()->gameObject()->AddComponent<CastRecorder>();
  const std::vector<std::vector<int>> patterns = {{0, 1}, {1, 0}, {0, 2}, {2, 0}, {1, 2}, {2, 1}, {3, 4}, {4, 3}};
  std::set<int> drawn;
  for (const auto& p : patterns) {
    Stroke(p);
    Seconds(0.6f);
    const std::string key = "duoSkill" + std::to_string(p[0]) + std::to_string(p[1]);
    const int n = Stored(key);
    EXPECT_GE(n, 1) << key;
    EXPECT_LE(n, 10) << key;
    drawn.insert(n);
    ASSERT_FALSE(rec->calls.empty());
    EXPECT_EQ(rec->calls.back().name, "UseDuoSkill" + std::to_string(n)) << "the new binding is cast at once";
    // A spell drawn at random is marked known under its own number, just like one discovered in
    // order.
    EXPECT_EQ(Stored("Duo" + std::to_string(n)), n);
    chara()->ClearSkillChoice();
    Seconds(0.3f);
  }
  EXPECT_EQ(rec->calls.size(), patterns.size());
  // If all spells are equally likely, eight draws give the same one with a chance of 10 in 10^8,
  // so more than one value is a fair sign of randomness.
  EXPECT_GT(drawn.size(), 1u) << "bindings are drawn at random, not fixed";
  EXPECT_EQ(Stored("currentDuoSkillMax"), 10);
  EXPECT_EQ(chara()->currentDuoSkillMax, 10);
}

TEST_F(CastingTest, ReleasesWithFewerThanTwoDistinctPointsCastNothingButTheSound) {
  Play();
  auto* rec = chara()->gameObject()->AddComponent<CastRecorder>();
  struct Case {
    std::vector<int> points;  // pressed on the first, entered the others, released
    std::string left;
  };
  const Case cases[] = {{{2}, "2"}, {{1, 1}, "1"}, {{0, 0, 0}, "0"}};
  for (const Case& c : cases) {
    Frame(3);  // past the sound's 0.03 s throttle
    const float before = LastPlayed("Cast");
    // Draw calls the point handlers directly, so an enter on the pressed point arrives even though
    // no pointer ever left it.
    Draw(c.points);
    Release(c.points.front());
    EXPECT_GT(LastPlayed("Cast"), before) << "the release still plays the cast sound";
    EXPECT_EQ(chara()->currentSkillID, c.left) << "the pattern is left in place";
    EXPECT_FALSE(player_->usingPower);
    chara()->ClearSkillChoice();
  }
  chara()->TestSkill();  // nothing drawn at all
  EXPECT_FALSE(player_->usingPower);

  // A real drag off the point and back: the release casts nothing.
  const sc::Vec2 away(624, 2400);
  Pointer(sc::PointerPhase::Down, PointAt(1));
  Pointer(sc::PointerPhase::Move, away);
  Pointer(sc::PointerPhase::Move, PointAt(1));
  Pointer(sc::PointerPhase::Up, PointAt(1));
  Frame();
  EXPECT_FALSE(player_->usingPower);
  // Twice the casting delay, so a cast wrongly started by any release above would have been
  // recorded by now.
  Seconds(1);
  EXPECT_TRUE(rec->calls.empty());
  EXPECT_EQ(Stored("currentDuoSkillMax"), 0);
}

TEST_F(CastingTest, TheCastingOperationIsCalledByNameHalfASecondAfterTheSecondCastSound) {
  Play();
  auto* rec = chara()->gameObject()->AddComponent<CastRecorder>();
  Stroke({3, 4});  // new pattern: "Cast", discovery, "Cast" again, all in the release
  // The sound is requested twice within the release; LastPlayed gives the last accepted request,
  // and the delay is measured from there. One frame of tolerance covers the step of the clock.
  const float released = LastPlayed("Cast");
  EXPECT_NEAR(released, Now(), 1.0f / 60 + 1e-4f);
  EXPECT_EQ(chara()->_skillManager.get(), rec) << "the component that answers is the catalogue";
  Seconds(0.45f);
  EXPECT_TRUE(rec->calls.empty()) << "not before half a second";
  // 0.45 s and 0.1 s bracket the half second: no call at 0.45 s, one at 0.55 s.
  Seconds(0.1f);
  ASSERT_EQ(rec->calls.size(), 1u);
  EXPECT_EQ(rec->calls[0].name, "UseDuoSkill1");
  EXPECT_NEAR(rec->calls[0].time - released, 0.5f, 1.0f / 60 + 1e-4f);

  // Game time: a slowed clock slows the wait.
  chara()->ClearSkillChoice();
  Seconds(0.3f);
  sc::Time::SetTimeScale(0.5f);
  Stroke({3, 4});
  const float again = LastPlayed("Cast");
  Seconds(0.6f);  // 0.3 s of game time
  EXPECT_EQ(rec->calls.size(), 1u);
  // Together 1.1 s of frames, which at half speed is 0.55 s of game time. The tolerance below is
  // halved too, as a frame now advances the game clock by 0.5 / 60 s.
  Seconds(0.5f);
  ASSERT_EQ(rec->calls.size(), 2u);
  EXPECT_NEAR(rec->calls[1].time - again, 0.5f, 0.5f / 60 + 1e-4f);
  // The scale belongs to the clock, not to the character; left at 0.5 it would stretch the waits
  // below.
  sc::Time::SetTimeScale(1);

  // The pattern-less cast (quick spell) takes the same road.
  chara()->ClearSkillChoice();
  chara()->UseSkill("UseQuadraSkill", 7);
  EXPECT_TRUE(player_->usingPower);
  Seconds(0.55f);
  ASSERT_EQ(rec->calls.size(), 3u);
  EXPECT_EQ(rec->calls[2].name, "UseQuadraSkill7");
}

TEST_F(CastingTest, WithoutACatalogueTheCastingClipStillEndsTheCast) {
  Play();
  Stroke({0, 1});
  ASSERT_TRUE(player_->usingPower);
  Seconds(0.45f);
  EXPECT_TRUE(player_->usingPower);
  // The pattern stays in place during the cast and is emptied when the cast ends, not at the
  // release.
  EXPECT_EQ(chara()->currentSkillID, "01");
  Seconds(0.1f);
  Frame(2);
  EXPECT_EQ(chara()->animator->currentStateName(), "Cast");
  Seconds(1.0f);  // the clip (0.9 s at speed 1.5) ends with ClearSkillChoice
  EXPECT_FALSE(player_->usingPower);
  EXPECT_EQ(chara()->currentSkillID, "");
  EXPECT_FALSE(chara()->animator->GetBool("Jutsuing"));
  // The next stroke begins once the disk is back to full size.
  Seconds(0.3f);
  Stroke({1, 0});
  // Spell 2, because the first stroke had already discovered spell 1: binding a pattern does not
  // depend on a catalogue being there to cast it.
  EXPECT_EQ(Stored("duoSkill10"), 2);
  EXPECT_TRUE(player_->usingPower);
}

TEST_F(CastingTest, PointsAndReleasesAreIgnoredWhileCastingAndLockedPointsNeverStartAPattern) {
  Play();
  // Set by hand, so the block is tested without a cast whose clip would end it.
  player_->usingPower = true;
  const float castBefore = LastPlayed("Cast");
  Stroke({0, 1, 2});
  EXPECT_EQ(chara()->currentSkillID, "");
  EXPECT_EQ(LastPlayed("Sign"), -1) << "no seal sound";
  EXPECT_FALSE(hud_->line);
  EXPECT_EQ(LastPlayed("Cast"), castBefore) << "a release while casting does nothing";
  chara()->TestSkill();
  EXPECT_EQ(LastPlayed("Cast"), castBefore);
  EXPECT_EQ(Stored("currentTrioSkillMax"), 0);

  player_->usingPower = false;
  points_[3]->_bt->interactable = false;
  // Entering 0 and 1 adds nothing here, since entering a point extends a pattern but does not
  // begin one; that takes a press on an unlocked point.
  Draw({3, 0, 1});
  EXPECT_EQ(chara()->currentSkillID, "") << "a locked point does not start a pattern";
  Draw({0, 3, 1});
  EXPECT_EQ(chara()->currentSkillID, "01") << "nor joins one";
}

TEST_F(CastingTest, EachPointPlaysItsOwnSealPose) {
  Play();
  sc::Transform* armR = chara()->transform()->Find("Model/Hips/Torso/ArmR");
  ASSERT_NE(armR, nullptr);
  Seconds(0.3f);
  const sc::Quat rest = armR->localRotation();
  std::vector<sc::Quat> poses;
  for (int i = 0; i < kPoints; ++i) {
    points_[i]->AddJutsuToCharacter(i);
    Seconds(0.4f);
    EXPECT_EQ(chara()->animator->currentStateName(), "Jutsu" + std::to_string(i));
    poses.push_back(armR->localRotation());
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // below 0.95 means more than about 36 degrees. The absolute value is needed because q and -q
    // are the same rotation.
    EXPECT_LT(std::abs(glm::dot(poses.back(), rest)), 0.95f) << "seal " << i << " moves the arm visibly";
  }
  EXPECT_LT(std::abs(glm::dot(poses[0], poses[1])), 0.99f) << "two seals, two poses";
  chara()->ClearSkillChoice();
  Seconds(0.5f);
  EXPECT_EQ(chara()->animator->currentStateName(), "Idle");
  for (const auto& p : chara()->animator->parameters()) {
    // A trigger left set would start a seal pose later, after the pattern it belonged to was
    // cleared.
    if (p.type != sc::AnimatorParameterType::Trigger) continue;
    EXPECT_FALSE(chara()->animator->GetBool(p.name)) << p.name;
  }
}

TEST_F(CastingTest, DeathOnlyWhilePlayingThenARagdollFallingBackwards) {
  Character* c = chara();
  c->Die();
  Frame();
  EXPECT_EQ(game_->state(), Game::States::Home) << "no death outside a level";
  EXPECT_NE(c->GetComponent<sc::CapsuleCollider>(), nullptr);
  EXPECT_TRUE(c->animator->enabled());

  Play();
  sc::Transform* hips = c->transform()->Find("Model/Hips");
  ASSERT_NE(hips, nullptr);
  // Searching from the model child leaves out the capsule on the character itself, which is
  // expected to vanish at death while these parts are switched on.
  std::vector<sc::Collider*> parts = c->transform()->GetChild(0)->gameObject()->GetComponentsInChildren<sc::Collider>();
  ASSERT_GE(parts.size(), 9u) << "hips, torso, head, two arms, two hands, two legs";
  for (sc::Collider* p : parts) EXPECT_FALSE(p->enabled()) << p->gameObject()->name() << " is off while alive";
  const sc::Vec3 start = hips->position();
  // Taken before the death, because the falling body may turn and "backwards" is meant relative to
  // where the character stood.
  const sc::Vec3 forward = c->transform()->forward();

  c->Die();
  // The state changes inside Die itself; the components are looked at after a frame.
  EXPECT_EQ(game_->state(), Game::States::Lose);
  Frame();
  EXPECT_EQ(c->GetComponent<sc::CapsuleCollider>(), nullptr) << "the capsule is gone";
  ASSERT_NE(c->GetComponent<sc::Rigidbody>(), nullptr);
  EXPECT_FALSE(c->GetComponent<sc::Rigidbody>()->isKinematic);
  EXPECT_FALSE(c->animator->enabled());
  for (sc::Collider* p : parts) EXPECT_TRUE(p->enabled()) << p->gameObject()->name();
  for (sc::Rigidbody* rb : c->transform()->GetChild(0)->gameObject()->GetComponentsInChildren<sc::Rigidbody>())
    EXPECT_FALSE(rb->isKinematic) << rb->gameObject()->name();
  EXPECT_GE(LastPlayed("BloodyPunch"), 0);

  Seconds(0.5f);
  const sc::Vec3 moved = hips->position() - start;
  // A negative projection on the old forward direction means movement to the back, here by more
  // than 0.05 units.
  EXPECT_LT(glm::dot(moved, forward), -0.05f) << "pushed backwards";
  EXPECT_LT(moved.y, -0.1f) << "falling";

  const float punch = LastPlayed("BloodyPunch");
  // Longer than the sound's 0.03 s throttle, so an unchanged time below shows that Die did
  // nothing, not that the sound was merely held back.
  Seconds(0.2f);
  c->Die();  // a second blow after the loss
  EXPECT_EQ(game_->state(), Game::States::Lose);
  EXPECT_EQ(LastPlayed("BloodyPunch"), punch);
}

TEST_F(CastingTest, CreationCleaningAndTheUltimateManagersFirstFrame) {
  Character* c = chara();
  EXPECT_FLOAT_EQ(c->animator->speed, 1.5f);
  EXPECT_EQ(c->ultimateManager.get(), c->GetComponent<UltimateManager>());
  // The fixture creates the filter with alpha 1, so 0 can only come from the character being
  // enabled.
  EXPECT_FLOAT_EQ(cam_->sepiaFilter->color.a, 0) << "enabling the character clears the sepia";

  UltimateManager* um = c->ultimateManager.get();
  ASSERT_NE(um, nullptr);
  EXPECT_EQ(um->character.get(), c);
  EXPECT_EQ(um->animator.get(), c->animator.get());
  ASSERT_TRUE(um->camPos);
  EXPECT_EQ(um->camPos.get(), c->camPos.get());
  EXPECT_EQ(um->_camPosBase, c->camPos->transform()->localPosition());
  EXPECT_FALSE(um->ultimateState);
  EXPECT_TRUE(um->ultimateTargets().empty());
  EXPECT_EQ(cam_->kxCamera->transform()->parent(), c->camPos->transform()) << "the main camera rides on camPos";

  // Effects hung on the character and in the right hand go; model and anchors stay.
  sc::Transform* t = c->transform();
  const int kept = t->childCount();
  // The model and two anchors. Asserted first, so that the count after cleaning is compared with a
  // known start.
  ASSERT_EQ(kept, 3);
  world().CreateGameObject("Effect", t);
  world().CreateGameObject("Held", c->handRPos->transform());
  c->CleanTransform();
  Frame();
  EXPECT_EQ(t->childCount(), kept);
  EXPECT_EQ(t->GetChild(0)->gameObject()->name(), "Model");
  EXPECT_EQ(c->handRPos->transform()->childCount(), 0);

  // Camera hand-back: the cut-scene camera returns onto the character, the main one comes on.
  sc::GameObject* cut = cam_->camCutscene.get();
  cut->SetActive(true);
  cam_->kxCamera->gameObject()->SetActive(false);
  // Moved and turned away from the character, so that arriving at its position with no local
  // rotation proves the travel took place.
  cut->transform()->SetPosition({5, 7, -3});
  cut->transform()->SetLocalEulerAngles({20, 40, 0});
  um->ResetCamCutscene();
  Seconds(0.1f);
  EXPECT_TRUE(cut->activeSelf()) << "still travelling";
  // At 0.1 s the camera must still be on its way and at 0.3 s it must have arrived, which bounds
  // the length of the hand-back from both sides.
  Seconds(0.2f);
  EXPECT_FALSE(cut->activeSelf());
  EXPECT_TRUE(cam_->kxCamera->gameObject()->activeSelf());
  EXPECT_LT(glm::length(cut->transform()->position() - t->position()), 1e-3f);
  // Compared with the identity rotation, w first; above 0.9999 leaves less than about 1.7 degrees
  // of turn.
  EXPECT_GT(std::abs(glm::dot(cut->transform()->localRotation(), sc::Quat(1, 0, 0, 0))), 0.9999f);
}

}  // namespace Oxvale::test

namespace Oxvale::test {

TEST_F(CastingTest, TheCoinCounterShowsTheWholeBalanceAndShortensItOnlyWhenItWouldNotFit) {
  // The HUD's counter: 340 canvas units wide, 88-unit bold digits.
  sc::GameObject* go = world().CreateGameObject("CoinText");
  auto* rt = go->AddComponent<sc::ui::RectTransform>();
  rt->sizeDelta = {340, 120};
  auto* text = go->AddComponent<sc::ui::Text>();
  text->fontSize = 88;
  text->bold = true;
  player_->_textCoin = sc::Ref<sc::ui::Text>(text);
  // Five digits fit the width and stay whole; seven do not and are shortened. The last case goes
  // back down, so the short form must not stick.
  for (auto [total, shown] : {std::pair{12345.0f, "12345"}, {99999.0f, "99999"}, {1234567.0f, "1.23M"},
                              {250.0f, "250"}}) {
    // ManageCoins takes a change, not a total, so the difference is passed; for the last case it
    // is 250 - 1234567 = -1234317. Whole numbers of this size are exact in a float.
    player_->ManageCoins(total - player_->coinCount);
    Seconds(0.6f);
    EXPECT_EQ(text->text, shown) << total;
  }
}

}  // namespace Oxvale::test
