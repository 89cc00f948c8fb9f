// Sound effects and music: throttle per name + key in game time, spatial players, switches,
// missing names.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/SoundManager.h"

namespace Oxvale::Brisklib::test {

namespace {
// Drives the sound manager of a launched game. A player is identified by sound name plus key, and
// PlayEffect returns that player when the sound starts or null when the request is throttled,
// muted or unknown, so most checks rest on its result. The throttle runs on game time, which moves
// only with Frame, about 1/60 s a call; the number of frames between two requests therefore
// decides whether the second one may play.
class SoundTest : public ServicesTest {
 protected:
  // The base set-up comes first because it clears the data folder that Launch then uses. A failed
  // assertion here skips the test body, so the tests can use the sound manager without checking it
  // again.
  void SetUp() override {
    ServicesTest::SetUp();
    Launch();
    ASSERT_NE(kx(), nullptr);
    sound = kx()->soundManager.get();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(sound->GetEffectAudioClip("Sign"), nullptr) << "the generated sound catalogue is missing";
  }
  SoundManager* sound = nullptr;
};
}  // namespace

TEST_F(SoundTest, ARequestInsideItsDeltaIsDroppedAndPlaysAfterItPerKey) {
  // The delta of 0.03 s lies between one frame (about 0.017 s) and two (about 0.033 s), so the
  // next frame is too early and the one after it is late enough.
  sc::AudioSource* first = sound->PlayEffect("Sign", 1, 1, "", 0.03f);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_NE(sound->PlayEffect("Sign", 1, 1, "other", 0.03f), nullptr) << "another key has its own throttle";
  Frame();  // 1/60 s later, inside the delta
  EXPECT_EQ(sound->PlayEffect("Sign", 1, 1, "", 0.03f), nullptr);
  Frame();  // 2/60 s after the first, past the delta
  EXPECT_EQ(sound->PlayEffect("Sign", 1, 1, "", 0.03f), first) << "the same element plays again";
  EXPECT_EQ(first->voiceCount(), 2) << "quick repeats overlap as one-shots";
  // Two elements for three sounds played: one for the empty key, which was used again, and one for
  // "other".
  EXPECT_EQ(sound->effects().size(), 2u);
  EXPECT_EQ(first->gameObject()->name(), "AudioSourceEffects-Sign");
}

TEST_F(SoundTest, TheThrottleStandsStillAtTimeScaleZero) {
  ASSERT_NE(sound->PlayEffect("Sign", 1, 1, "", 0.03f), nullptr);
  sc::Time::SetTimeScale(0);
  // At normal speed 30 frames would be half a second, far beyond the delta, so each refusal shows
  // that the throttle does not follow real time or the frame count.
  for (int i = 0; i < 30; ++i) {
    Frame();
    EXPECT_EQ(sound->PlayEffect("Sign", 1, 1, "", 0.03f), nullptr);
  }
  // The time scale is global and has to be restored; the two frames after it then carry game time
  // past the delta.
  sc::Time::SetTimeScale(1);
  Frame(2);
  EXPECT_NE(sound->PlayEffect("Sign", 1, 1, "", 0.03f), nullptr);
}

TEST_F(SoundTest, DistinctKeysInOneFrameGetDistinctPlayers) {
  sc::GameObject* a = engine_->world().CreateGameObject("EnemyA");
  sc::GameObject* b = engine_->world().CreateGameObject("EnemyB");
  // The instance ID in the key keeps two enemies apart. With a shared key the second request of
  // the same frame would fall inside the delta and be dropped.
  sc::AudioSource* sa = sound->PlayEffect("FallFlat", 1, 1, "FallFlat" + std::to_string(a->GetInstanceID()), 0.03f);
  sc::AudioSource* sb = sound->PlayEffect("FallFlat", 1, 1, "FallFlat" + std::to_string(b->GetInstanceID()), 0.03f);
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  EXPECT_NE(sa, sb);
}

TEST_F(SoundTest, ASpatialSoundFollowsItsNodeAndLeavesWithIt) {
  sc::GameObject* enemy = engine_->world().CreateGameObject("Enemy");
  enemy->transform()->SetPosition({3, 0, 4});
  const std::string key = "FallFlat" + std::to_string(enemy->GetInstanceID());
  sc::AudioSource* s = sound->PlayEffect("FallFlat", 1, 1, enemy->transform(), 250, false, key, 0.03f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->transform()->parent(), enemy->transform());
  EXPECT_EQ(s->spatialBlend, 1.0f);
  EXPECT_EQ(s->maxDistance, 250.0f);
  // Only the enemy is moved. The player has to end up at the same place because it is a child of
  // that node.
  enemy->transform()->SetPosition({-5, 2, 1});
  Frame();
  sc::Vec3 p = s->transform()->position();
  EXPECT_FLOAT_EQ(p.x, -5);
  EXPECT_FLOAT_EQ(p.y, 2);
  EXPECT_FLOAT_EQ(p.z, 1);

  sc::Destroy(enemy);
  Frame();
  // The element's name is the sound name followed by the key, and the key here begins with the
  // sound name as well. The entry must go when the node does, or the manager would keep a player
  // that no longer exists.
  EXPECT_EQ(sound->effects().count("FallFlat" + key), 0u);
  // Four frames have now passed since the first request, more than the delta, so the throttle
  // cannot be what decides the next one.
  Frame(2);
  EXPECT_NE(sound->PlayEffect("FallFlat", 1, 1, key, 0.03f), nullptr) << "a new player replaces the dead one";
}

TEST_F(SoundTest, EitherSwitchMutesNewEffectsButNotALoopAlreadyPlaying) {
  // Started while both switches are on, because the loop has to be running before they change.
  sc::AudioSource* loop = sound->PlayEffect("EarthQuake2", 1, 1, true, "rock", 0.03f);
  ASSERT_NE(loop, nullptr);
  EXPECT_TRUE(loop->loop);
  struct Case {
    const char* name;
    bool config, toggle;
  };
  for (Case c : {Case{"config off", false, true}, Case{"toggle off", true, false}, Case{"both off", false, false}}) {
    SCOPED_TRACE(c.name);
    kx()->kxConfig->SoundEffect = c.config;
    data()->SetSoundEffect(c.toggle);
    // Three frames exceed the delta, so a null result below comes from the switches and not from
    // the throttle.
    Frame(3);
    size_t before = sound->effects().size();
    EXPECT_EQ(sound->PlayEffect("Button", 1, 1, "", 0.03f), nullptr);
    // A muted request must not leave an idle player behind either.
    EXPECT_EQ(sound->effects().size(), before);
    EXPECT_TRUE(loop->isPlaying());
  }
  kx()->kxConfig->SoundEffect = true;
  data()->SetSoundEffect(true);
  EXPECT_NE(sound->PlayEffect("Button", 1, 1, "", 0.03f), nullptr);
}

TEST_F(SoundTest, MissingNamesLogAndPlayNothing) {
  sc::LogCapture log;
  EXPECT_EQ(sound->PlayEffect("NoSuchSound", 1, 1, "", 0.03f), nullptr);
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND NoSuchSound"), 1);
  EXPECT_TRUE(sound->effects().empty());

  // "Sign" is in the catalogue but has not been played, so there is no element to find. The lookup
  // and the stop each log it, which makes two lines.
  EXPECT_EQ(sound->GetEffectAudioSource("Sign"), nullptr);
  sound->StopEffect("Sign");
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND Sign"), 2);

  sound->PlayMusic("NoSuchMusic");
  EXPECT_EQ(log.Count("[SOUNDMANAGER] MUSIC NOT FOUND NoSuchMusic"), 1);
  // Unlike an effect, an unknown piece of music still creates its player, which then stays silent.
  ASSERT_NE(sound->GetMusicAudiosource(), nullptr);
  EXPECT_FALSE(sound->GetMusicAudiosource()->isPlaying());
  EXPECT_EQ(sound->GetMusicAudiosource()->gameObject()->name(), "AudioSourceMusics");
}

TEST_F(SoundTest, MusicIsNotCreatedWhileSwitchedOff) {
  data()->SetSoundMusic(false);
  sound->PlayMusic("Anything");
  // With the switch off not even the player is made, whereas an unknown name with the switch on
  // does create one.
  EXPECT_EQ(sound->GetMusicAudiosource(), nullptr);
  sound->CheckStartStopMusic();  // nothing to pause or resume
  EXPECT_FALSE(sound->CanMusic());
  data()->SetSoundMusic(true);
  EXPECT_TRUE(sound->CanMusic());
  // The stored toggle is on again here, so this shows that the configuration alone can forbid
  // music.
  kx()->kxConfig->SoundMusic = false;
  EXPECT_FALSE(sound->CanMusic());
}

TEST_F(SoundTest, OnlyLoopingEffectsPauseAndResume) {
  // The key "7" makes the element's name "EarthQuake27", the name that the pause, resume and stop
  // calls below need.
  sc::AudioSource* loop = sound->PlayEffect("EarthQuake2", 1, 1, true, "7", 0.03f);
  ASSERT_NE(loop, nullptr);
  sound->PauseEffect("EarthQuake27");
  EXPECT_TRUE(loop->isPaused());
  sound->UnPauseEffect("EarthQuake27");
  EXPECT_TRUE(loop->isPlaying());

  sc::LogCapture log;
  ASSERT_NE(sound->PlayEffect("Sign", 1, 1, "", 0.03f), nullptr);
  // "Sign" plays once without looping, so the request is refused with a log line; the absent name
  // below adds none, and the total stays at one.
  sound->PauseEffect("Sign");
  EXPECT_EQ(log.Count("[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Sign"), 1);
  sound->PauseEffect("Absent");
  EXPECT_EQ(log.lines().size(), 1u) << "an absent element is ignored silently";
  sound->StopEffect("EarthQuake27");
  EXPECT_FALSE(loop->isPlaying());
}

TEST_F(SoundTest, EverySoundTheGamePlaysIsInTheCatalogue) {
  std::vector<std::string> names = {
      "BlackHole", "BloodyPunch", "BubbleGet", "BubbleShot", "BuildLaser", "Button", "Cash1", "Cast", "ChargeAttack",
      "ChargeBlackHole", "CrateBreak", "DarkExplosion", "DemonSpeak", "DroppingRocks", "EarthQuake", "EarthQuake2",
      "ExplosionMeteor", "FallFlat", "Fear", "FireCharge", "FireCharge2", "FirePlace", "FirePunch", "FireStart", "FireTrail",
      "FireWhoosh", "Fireball", "Flash", "GettingRock", "Glove", "GrenadeExplo", "Hit", "IceGround", "IceLaser", "IceRock",
      "IceTrail", "ImpactGround", "JingleSpecialAttack1", "JingleSpecialAttack2", "Jump1", "Jump2", "Kamehameha2", "Kunai",
      "Laser", "LaserShoot", "Launch", "Lose", "MeteorComing", "MeteorExplosion", "NinjaCry", "PoisonBall", "Poof",
      "PortalOpen", "PreparePoison", "Punch", "ShootGrenade", "Sign", "SismicRock", "Swing", "Throw", "Thunder", "Tornado",
      "Unlock", "WaterWaveTouch", "Watercanon", "Win", "WindBlow", "chargeKame2"};
  // Numbered variants are built from their base name, AttackMan1 to AttackMan5 for example, so
  // each upper bound has to match the number of clips in its family.
  for (int i = 1; i <= 5; ++i) {
    names.push_back("AttackMan" + std::to_string(i));
    names.push_back("AttackWoman" + std::to_string(i));
    names.push_back("GamePunch" + std::to_string(i));
  }
  for (int i = 1; i <= 10; ++i) {
    names.push_back("DeathMan" + std::to_string(i));
    names.push_back("DeathWoman" + std::to_string(i));
  }
  for (int i = 1; i <= 4; ++i) {
    names.push_back("SwordSwipe" + std::to_string(i));
    names.push_back("Footstep_Concrete" + std::to_string(i));
  }
  // Does not stop at the first failure, so one run lists every missing clip by name.
  for (const std::string& n : names) EXPECT_NE(sound->GetEffectAudioClip(n), nullptr) << n;
}

}  // namespace Oxvale::Brisklib::test

namespace Oxvale::Brisklib::test {

TEST_F(SoundTest, TheMusicToggleIsAppliedAtOnce) {
  sound->PlayMusic("MainTheme");
  sc::AudioSource* music = sound->GetMusicAudiosource();
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->isPlaying());
  EXPECT_TRUE(music->loop);
  EXPECT_FLOAT_EQ(music->volume, 0.5f);
  data()->ToggleSoundMusic();
  // Brings the running player in line with the toggle just stored. It pauses the music instead of
  // stopping it, so the same player can resume when the toggle returns.
  sound->CheckStartStopMusic();
  EXPECT_TRUE(music->isPaused());
  sound->UnPauseMusic();
  EXPECT_TRUE(music->isPaused()) << "resuming obeys the stored toggle";
  data()->ToggleSoundMusic();
  sound->CheckStartStopMusic();
  EXPECT_TRUE(music->isPlaying());
  sound->StopMusic();
  EXPECT_FALSE(music->isPlaying());
  EXPECT_EQ(sound->GetMusicAudiosource(), music) << "the player stays";
}

}  // namespace Oxvale::Brisklib::test
