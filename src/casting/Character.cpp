#include "casting/Character.h"

#include <set>

#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/DataManager.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/ResourcesManager.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "enemies/FxDictionnary.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/Tween.h"
#include "menus/SpellDexManager.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "services/VibrationManager.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

SC_REGISTER(Character, KXBehaviour) {
  t.Field("characterId", &Character::characterId);
  t.Field("isMan", &Character::isMan);
  t.Field("previousSkin", &Character::previousSkin);
  t.Field("handRPos", &Character::handRPos);
  t.Field("handLPos", &Character::handLPos);
  t.Field("camPos", &Character::camPos);
  t.Field("currentSpecialMove", &Character::currentSpecialMove);
  t.Field("animatorSpeed", &Character::animatorSpeed);
  // Animation events of the character's clips call these by name.
  t.Method("ClearSkillChoice", &Character::ClearSkillChoice);
  t.Method("CleanTransform", &Character::CleanTransform);
  t.Method("SpellFeedBack", &Character::SpellFeedBack);
  t.Method("SpecialSkill", &Character::SpecialSkill);
  t.Method("GhostBall", &Character::GhostBall);
  t.Method("CopyLastSpell", &Character::CopyLastSpell);
  t.Method("MindControl", &Character::MindControl);
  t.Method("SlowTime", &Character::SlowTime);
}

namespace {

// Tier table: index = pattern length − 2 (5 and more share the last entry).
struct Tier {
  const char* word;
  const char* prefix;
  const char* countKey;
  int Character::*count;
};
const Tier kTiers[4] = {
    {"duoSkill", "UseDuoSkill", "currentDuoSkillMax", &Character::currentDuoSkillMax},
    {"trioSkill", "UseTrioSkill", "currentTrioSkillMax", &Character::currentTrioSkillMax},
    {"quadraSkill", "UseQuadraSkill", "currentQuadraSkillMax", &Character::currentQuadraSkillMax},
    {"pentaSkill", "UsePentaSkill", "currentPentaSkillMax", &Character::currentPentaSkillMax},
};

Brisklib::SoundManager* Sounds() {
  return KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->soundManager.get() : nullptr;
}
Brisklib::VibrationManager* Haptics() {
  return KXBehaviour::KXMANAGER ? KXBehaviour::KXMANAGER->vibrationManager.get() : nullptr;
}
void PlaySound(const std::string& name, float volume, float pitch) {
  if (auto* s = Sounds()) s->PlayEffect(name, volume, pitch, "", 0.03f);
}
void PlaySound(const std::string& name, float volume) { PlaySound(name, volume, sc::Random::Range(0.8f, 1.2f)); }
MenuGame* Hud() { return KXBehaviour::GAME ? KXBehaviour::GAME->menuGame.get() : nullptr; }

// Keeps each point at its first occurrence: "01021" -> "012".
std::string WithoutRepeats(const std::string& s) {
  std::string out;
  std::set<char> seen;
  for (char c : s)
    if (seen.insert(c).second) out.push_back(c);
  return out;
}

}  // namespace

int Character::StoredInt(const std::string& key) const {
  if (!DATAMANAGER) {
    sc::Log::Warning(sc::Str("Character: no DataManager; '", key, "' reads as 0"));
    return 0;
  }
  return DATAMANAGER->GetWhateverInt(key);
}

void Character::StoreInt(const std::string& key, int value) {
  if (!DATAMANAGER) {
    sc::Log::Warning(sc::Str("Character: no DataManager; '", key, "' is not stored"));
    return;
  }
  DATAMANAGER->SetWhateverInt(key, value);
}

sc::Behaviour* Character::FindCaster(const std::string& operation) const {
  for (auto& c : gameObject()->components()) {
    auto* b = dynamic_cast<sc::Behaviour*>(c.get());
    if (b && b->GetType().FindMethod(operation)) return b;
  }
  return nullptr;
}

void Character::Awake() {
  KXBehaviour::Awake();
  animator = sc::Ref<sc::Animator>(GetComponent<sc::Animator>());
  _skillManager = sc::Ref<sc::Behaviour>(FindCaster("UseDuoSkill1"));
  ultimateManager = sc::Ref<UltimateManager>(GetComponent<UltimateManager>());
  if (animator) animator->speed = animatorSpeed;
  else sc::Log::Warning(sc::Str("Character '", gameObject()->name(), "': no Animator"));
  // The ragdoll parts' colliders stay off until death (templates cannot author them off).
  for (int i = 0; i < transform()->childCount(); ++i)
    for (sc::Collider* c : transform()->GetChild(i)->gameObject()->GetComponentsInChildren<sc::Collider>(true)) c->SetEnabled(false);
  currentPentaSkillMax = StoredInt("currentPentaSkillMax");
  currentQuadraSkillMax = StoredInt("currentQuadraSkillMax");
  currentTrioSkillMax = StoredInt("currentTrioSkillMax");
  currentDuoSkillMax = StoredInt("currentDuoSkillMax");
}

void Character::OnEnable() {
  ClearSkillChoice();
  SpecialSkill();
  if (CAM) CAM->FadeSepia(0, 0.01f);
}

void Character::AddPointID(const std::string& pointID) {
  if (pointID == _previousID) return;
  if (currentSpecialMove == SpecialMove::ghostBall) GhostBall();
  currentSkillID += pointID;
  _previousID = pointID;
  SpellFeedBack();
}

void Character::TestSkill() {
  if (PLAYER && PLAYER->usingPower) return;
  PlaySound("Cast", 1);
  CleanTransform();
  currentSkillID = WithoutRepeats(currentSkillID);
  if (MenuGame* hud = Hud()) hud->lastSpell = currentSkillID;
  const int len = int(currentSkillID.size());
  if (len < 2) return;
  const int linesNum = len > 5 ? 5 : len;
  const Tier& tier = kTiers[linesNum - 2];
  if (!DATAMANAGER) {
    // Without the store a binding could never be read back (discovery would not end).
    sc::Log::Error("Character: no DataManager; the pattern is not cast");
    return;
  }
  if (UseSkill(tier.word, tier.prefix, linesNum)) return;
  const int resourceMax = RESOURCESMANAGER ? RESOURCESMANAGER->TierMax(linesNum - 2) : 0;
  if (resourceMax <= 0) {
    sc::Log::Error(sc::Str("Character: tier '", tier.word, "' has no spells; the pattern is not bound"));
    return;
  }
  CreateSkill(this->*tier.count, resourceMax, tier.countKey, tier.word, linesNum);
}

void Character::StorePowerName(int linesNum, int n) {
  if (!RESOURCESMANAGER) return;
  const size_t tier = size_t(linesNum - 2);
  const auto& spells = RESOURCESMANAGER->spells;
  if (tier >= spells.size() || n < 1 || size_t(n) > spells[tier].spells.size()) {
    sc::Log::Warning(sc::Str("Character: spell ", n, " of tier ", tier, " is missing from the catalogue"));
    return;
  }
  const std::string& name = spells[tier].spells[size_t(n - 1)].powerName;
  if (!name.empty()) StoreInt(name, n);
}

bool Character::UseSkill(const std::string& skill, const std::string& use, int linesNum) {
  const int n = StoredInt(skill + currentSkillID);
  if (n <= 0) return false;
  if (PLAYER) PLAYER->usingPower = true;
  if (MenuGame* hud = Hud()) hud->FinishLine();
  StorePowerName(linesNum, n);
  CastLater(use + std::to_string(n));
  return true;
}

void Character::UseSkill(const std::string& use, int spellNum) {
  if (PLAYER) PLAYER->usingPower = true;
  if (MenuGame* hud = Hud()) hud->FinishLine();
  CastLater(use + std::to_string(spellNum));
}

void Character::CastLater(const std::string& operation) {
  if (sc::Behaviour* caster = FindCaster(operation)) _skillManager = sc::Ref<sc::Behaviour>(caster);
  sc::Ref<Character> self(this);
  auto cast = [self, operation] {
    if (!self) return;
    if (sc::SendMessage(self->gameObject(), operation) > 0) return;
    // Nobody offers the operation: play the plain casting clip, whose last event ends the
    // casting state, so the next stroke can begin.
    if (self->_warnedCasts.insert(operation).second)
      sc::Log::Info(sc::Str("Character: no casting operation '", operation, "' on '", self->gameObject()->name(), "'"));
    if (self->animator) self->animator->SetTrigger("Cast");
    else self->ClearSkillChoice();
  };
  // The wait belongs to the catalogue when there is one, else to the character.
  if (_skillManager) _skillManager->Invoke(0.5f, cast, false);
  else InvokeCallback(0.5f, cast, false);
}

void Character::CreateSkill(int& currentMax, int resourceMax, const std::string& currentMaxString, const std::string& skill, int linesNum) {
  if (currentMax < resourceMax) {
    currentMax += 1;
    StorePowerName(linesNum, currentMax);
    StoreInt(currentMaxString, currentMax);
    StoreInt(skill + currentSkillID, currentMax);
    if (GAME && GAME->dexManager) GAME->dexManager->UnlockSpellUpgrade(currentMax, resourceMax, skill, currentSkillID);
  } else {
    StoreInt(skill + currentSkillID, sc::Random::Range(1, resourceMax + 1));
  }
  TestSkill();
}

void Character::ClearSkillChoice() {
  if (PLAYER) PLAYER->usingPower = false;
  if (animator) {
    animator->SetBool("Jutsuing", false);
    ResetAllTriggers();
  }
  _previousID = "-1";
  currentSkillID = "";
  if (MenuGame* hud = Hud()) {
    hud->ResetUI();
    if (hud->skillsDisk) hud->skillsDisk->SetActive(true);
  }
}

void Character::CleanTransform() {
  sc::Transform* t = transform();
  // The main camera may ride on the character (Cam::SetCamToChara): it is never cleaned away.
  const sc::Transform* mainCam = (CAM && CAM->kxCamera) ? CAM->kxCamera->transform() : nullptr;
  for (int i = t->childCount() - 1; i >= 3; --i) {
    sc::Transform* c = t->GetChild(i);
    if (mainCam && (c == mainCam || mainCam->IsChildOf(c))) continue;
    sc::Destroy(c->gameObject());
  }
  if (handRPos) {
    sc::Transform* hand = handRPos->transform();
    for (int i = hand->childCount() - 1; i >= 0; --i) sc::Destroy(hand->GetChild(i)->gameObject());
  }
}

void Character::ResetAllTriggers() {
  if (!animator) return;
  // Copied: resetting must not depend on the list staying put.
  const std::vector<sc::AnimatorControllerParameter> params = animator->parameters();
  for (const auto& p : params)
    if (p.type == sc::AnimatorParameterType::Trigger) animator->ResetTrigger(p.name);
}

void Character::SpellFeedBack() {
  MenuGame* hud = Hud();
  if (!hud || !hud->skillsDisk) return;
  sc::Transform* disk = hud->skillsDisk->transform();
  // A disk at rest is at its home: take it as the base (the first frame's value predates the
  // canvas layout, and a new layout may move the home). A shake still running stops where it
  // is, and the disk goes back to the base before the next one.
  if (_diskShake.IsActive()) _diskShake.Kill(false);
  else hud->_basPos = disk->position();
  disk->SetPosition(hud->_basPos);
  _diskShake = sc::Tweens::ShakePosition(disk, 0.5f, 5, 10, 90, false, true);
}

void Character::Die() {
  if (!GAME || GAME->state() != Game::States::Playing) return;
  PlaySound(std::string("Death") + (isMan ? "Man" : "Woman") + std::to_string(sc::Random::Range(1, 11)), 1);
  PlaySound("BloodyPunch", 0.5f);
  if (auto* h = Haptics()) h->HeavyImpact(0.03f, "");
  GAME->Lose();
  // Ragdoll: the puppet's own parts take over from the capsule and the animation.
  if (auto* capsule = GetComponent<sc::CapsuleCollider>()) sc::Destroy(capsule);
  sc::Rigidbody* own = GetComponent<sc::Rigidbody>();
  if (own) own->isKinematic = false;
  if (animator) animator->SetEnabled(false);
  const sc::Vec3 push = -100.0f * transform()->forward();
  for (int i = 0; i < transform()->childCount(); ++i) {
    sc::GameObject* child = transform()->GetChild(i)->gameObject();
    for (sc::Collider* c : child->GetComponentsInChildren<sc::Collider>()) c->SetEnabled(true);
    for (sc::Rigidbody* rb : child->GetComponentsInChildren<sc::Rigidbody>()) {
      rb->isKinematic = false;
      rb->AddForce(push);
    }
  }
}

void Character::SpecialSkill() {
  if (MenuGame* hud = Hud()) hud->ChangeSpecialSkill(currentSpecialMove);
  // Set either way: a move changed by the home bonus must not keep the double speed.
  if (animator) animator->SetFloat("AnimSpeed", currentSpecialMove == SpecialMove::doubleAnim ? 2.0f : 1.0f);
}

// ---- special moves --------------------------------------------------------------------------

namespace {
constexpr size_t kGhostBallIndex = 37;  // the ghost ball among the projectile templates
}  // namespace

void Character::GhostBall() {
  PlaySound("BubbleGet", 0.5f, sc::Random::Range(0.5f, 0.9f));
  const auto* projectiles = RESOURCESMANAGER ? &RESOURCESMANAGER->projectiles : nullptr;
  sc::GameObject* tmpl = projectiles && projectiles->size() > kGhostBallIndex ? (*projectiles)[kGhostBallIndex].get() : nullptr;
  if (!tmpl) {
    if (_warnedCasts.insert("ghost ball").second) sc::Log::Warning("Character: no ghost ball template (projectiles 37)");
    return;
  }
  sc::Vec3 e = transform()->localEulerAngles();
  e.x += sc::Random::Range(-2.5f, 2.5f);
  e.y += sc::Random::Range(-10.0f, 10.0f);
  // The character turns inside the player object: its local angles are the aim relative to it.
  sc::Transform* parent = transform()->parent();
  const sc::Quat rot = (parent ? parent->rotation() : sc::Quat(1, 0, 0, 0)) * sc::math::FromEuler(e);
  const sc::Vec3 from = handRPos ? handRPos->transform()->position() : transform()->position();
  sc::Transform* map = GAME && GAME->map ? GAME->map->transform() : nullptr;
  sc::Instantiate(tmpl, from, rot, map);
}

void Character::CopyLastSpell() {
  PlaySound("Flash", 0.5f, sc::Random::Range(0.5f, 0.75f));
  MenuGame* hud = Hud();
  currentSkillID = hud ? hud->lastSpell : std::string();
  TestSkill();
}

std::vector<Enemy*> Character::CurrentStepEnemies() const {
  std::vector<Enemy*> out;
  // After the last step is cleared the map has no current step: that is no enemy at all.
  Step* step = GAME && GAME->map ? GAME->map->CurrentStep() : nullptr;
  if (!step) return out;
  for (const auto& e : step->enemies)
    if (e && !e->_onceDead) out.push_back(e.get());
  return out;
}

sc::Vec3 Character::SpecialFxPosition() const {
  const sc::Transform* t = transform();
  return t->position() + 5.0f * t->forward() + 2.0f * t->up();
}

void Character::MindControl() {
  PlaySound("ChargeAttack", 0.5f, sc::Random::Range(4.0f, 5.0f));
  sc::Transform* map = GAME && GAME->map ? GAME->map->transform() : nullptr;
  FxDictionnary::Instantiate("MCExplosion", SpecialFxPosition(), sc::Quat(1, 0, 0, 0), map);
  InvokeCallback(1.25f, [this] { MindControlStrike(); });
}

void Character::MindControlStrike() {
  if (CAM) CAM->CamShakeLight();
  PlaySound("DarkExplosion", 1, sc::Random::Range(0.3f, 0.5f));
  const std::vector<Enemy*> enemies = CurrentStepEnemies();
  if (enemies.empty()) return;
  enemies[size_t(sc::Random::Range(0, int(enemies.size())))]->MindControlled();
}

void Character::SlowTime() {
  PlaySound("BlackHole", 0.5f, 0.75f);
  sc::Transform* map = GAME && GAME->map ? GAME->map->transform() : nullptr;
  FxDictionnary::Instantiate("TimeExplosion", SpecialFxPosition(), sc::Quat(1, 0, 0, 0), map);
  // Enemies still waiting for their wave keep speed 0: their wave start gives them their speeds.
  auto setSpeeds = [this](float factor) {
    for (Enemy* e : CurrentStepEnemies()) {
      // A turned enemy fights for the player and keeps its pace.
      if (!e->_activated() || e->mindControlled()) continue;
      if (sc::Animator* a = e->animator()) a->speed = e->animSpeed * factor;
      if (sc::NavMeshAgent* agent = e->agent()) agent->speed = e->baseSpeed() * factor;
    }
  };
  InvokeCallback(1.0f, [this, setSpeeds] {
    if (CAM) CAM->FadeSepia(0.5f, 1.0f);
    if (CAM) CAM->CamShakeLight();
    setSpeeds(0.1f);
  });
  // The restore reads the step current then, which may be a later one than the slowed one.
  InvokeCallback(6.0f, [this, setSpeeds] {
    if (CAM) CAM->FadeSepia(0, 1.0f);
    setSpeeds(1.0f);
  });
}

}  // namespace Oxvale
