/*
 * Gives spell components one place for upgrade arithmetic, enemy lookup, sound, shake, spawning
 * and removal. The functions keep no state of their own: they read the game, player, camera and
 * sound manager through shared references at the moment of the call. When one of those is absent
 * they return null or a neutral value, or do nothing, so an effect can call them without testing
 * first.
 */
#include "effects/EffectConventions.h"

#include <cmath>

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "enemies/Enemy.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/tween/Tween.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"

namespace Oxvale::Effects {

int UpgradeLevel(const std::string& upgradeName) { return sc::PlayerPrefs::GetInt(upgradeName + "Upgrade", 0); }

// With v = 3, level 2 gives 4.5 and returns 4, while level 3 gives 5.25 and returns 5. Below level
// 2 even a fractional v comes back untruncated.
float UpgradeFloat(float v, int level) { return level < 2 ? v : std::trunc(UpgradeFloatExact(v, level)); }

float UpgradeFloatExact(float v, int level) {
  if (level < 2) return v;
  return v + float(level) * 0.5f * (v * 0.5f);
}

int UpgradeInt(int d, int level) {
  if (level < 2) return d;
  // Integer halving loses the remainder before the level is applied: 10 at level 3 is 10 + 1.5 × 5
  // = 17.5, returned as 17, while 1 has a half of 0 and stays 1 at every level.
  const int h = d / 2;
  return int(std::trunc(double(d) + double(level) * 0.5 * double(h)));
}

sc::Vec3 UpgradeScale(const sc::Vec3& s, int level) {
  if (level < 2) return s;
  return s + float(level) * 0.5f * (s * 0.5f);
}

// Starts from the current scale, so call it once per object: at level 2 a scale of 1 becomes 1.5,
// and a repeat would make it 2.25.
void UpgradeTransformScale(sc::Transform* t, int level) {
  if (t && level >= 2) t->SetLocalScale(UpgradeScale(t->localScale(), level));
}

bool IsBlast(const sc::Collider* c) { return c && c->gameObject() && c->gameObject()->CompareTag(kExplosionTag); }

Enemy* EnemyOf(const sc::Collider* c) { return c && c->gameObject() ? c->gameObject()->GetComponent<Enemy>() : nullptr; }

Enemy* EnemyOf(const sc::Collision& c) {
  // The collider struck takes precedence; the collision's object is consulted only when there is
  // no collider.
  if (c.collider) return EnemyOf(c.collider);
  return c.gameObject ? c.gameObject->GetComponent<Enemy>() : nullptr;
}

bool Passes(const Enemy* e, unsigned filters) {
  // Missing and dead enemies fail even with no filter set. The tests below can only exclude more,
  // and one set bit that matches is enough to refuse.
  if (!e || !e->alive()) return false;
  if ((filters & kSkipProps) && e->_props) return false;
  if ((filters & kSkipSoldier) && e->_soldier) return false;
  if ((filters & kSkipCitizen) && e->citizen) return false;
  if ((filters & kSkipInactive) && !e->_activated()) return false;
  // An enemy without a root body passes this filter, since there is nothing to be kinematic.
  if ((filters & kSkipKinematic) && e->rb() && e->rb()->isKinematic) return false;
  return true;
}

Enemy* FilteredEnemy(const sc::Collider* c, unsigned filters) {
  Enemy* e = EnemyOf(c);
  return Passes(e, filters) ? e : nullptr;
}

// Null while there is no game or no map, so callers that use the result as a parent must accept
// that.
sc::Transform* MapTransform() {
  Game* g = KXBehaviour::GAME.get();
  if (!g || !g->map) return nullptr;
  return g->map->transform();
}

Character* PlayerCharacter() {
  Player* p = KXBehaviour::PLAYER.get();
  return p ? p->Character() : nullptr;
}

// The fallback is a unit vector, so a throw still has a direction when there is no character.
sc::Vec3 CharacterForward() {
  Character* c = PlayerCharacter();
  return c ? c->transform()->forward() : sc::Vec3(0, 0, 1);
}

sc::Vec3 AimPoint() {
  Player* p = KXBehaviour::PLAYER.get();
  return p ? p->targetPos : sc::Vec3(0);
}

sc::Vec3 PlayerRight() {
  Player* p = KXBehaviour::PLAYER.get();
  return p ? p->transform()->right() : sc::Vec3(1, 0, 0);
}

void CamShake(Shake s) {
  Cam* cam = KXBehaviour::CAM.get();
  if (!cam) return;
  switch (s) {
    case Shake::Micro: cam->CamShakeMicro(); break;
    case Shake::Mini: cam->CamShakeMini(); break;
    case Shake::Light: cam->CamShakeLight(); break;
    case Shake::Heavy: cam->CamShakeHeavy(); break;
    case Shake::Strong: cam->CamShakeStrong(); break;
    case Shake::None: break;
  }
}

// Looked up on each call rather than cached, so a manager that appears or goes away later is
// noticed.
static Brisklib::SoundManager* Sounds() {
  auto* kx = Brisklib::KXManager::instance.get();
  return kx ? kx->soundManager.get() : nullptr;
}

sc::AudioSource* PlaySound(const std::string& name, float volume, float pitch) {
  auto* sm = Sounds();
  return sm ? sm->PlayEffect(name, volume, pitch, std::string(), kSoundDelta) : nullptr;
}

sc::AudioSource* PlaySpatial(const sc::Object* effect, const std::string& name, float volume, float pitch,
                             sc::Transform* parent, float maxDistance) {
  auto* sm = Sounds();
  if (!sm) return nullptr;
  // The instance number separates effects that play the same sound: two balls both playing
  // "Fireball" have different keys, so neither throttles the other, while repeats from one ball
  // share a key.
  const std::string key = name + std::to_string(effect ? effect->GetInstanceID() : 0);
  return sm->PlayEffect(name, volume, pitch, parent, maxDistance, false, key, kSoundDelta);
}

float Range(float a, float b) { return sc::Random::Range(a, b); }

void ShrinkAndDestroy(KXBehaviour* owner, float to, float duration) {
  if (!owner || !owner->gameObject()) return;
  sc::GameObject* go = owner->gameObject();
  // The callback holds a reference to the object, not the owner, and tests it, because the object
  // may have been destroyed by another path before the shrinking ends.
  sc::Tweens::Scale(owner->transform(), to, duration).SetLink(go).OnComplete([go_ref = sc::Ref<sc::GameObject>(go)] {
    if (go_ref) sc::World::Current().Destroy(go_ref.get());
  });
}

sc::GameObject* SpawnUnderMap(const sc::GameObject* tmpl, const sc::Vec3& position, const sc::Quat& rotation) {
  if (!tmpl) return nullptr;
  return sc::World::Current().Instantiate(tmpl, position, rotation, MapTransform());
}

sc::GameObject* SpawnUnderMapAsAuthored(const sc::GameObject* tmpl) {
  if (!tmpl) return nullptr;
  sc::GameObject* go = sc::World::Current().Instantiate(tmpl, MapTransform());
  if (go) {
    // Local position and rotation are copied explicitly, so the template's offsets are read
    // relative to the map. The scale is left as instantiation made it.
    go->transform()->SetLocalPosition(tmpl->transform()->localPosition());
    go->transform()->SetLocalRotation(tmpl->transform()->localRotation());
  }
  return go;
}

sc::Vec3 ContactPoint(const sc::Collision& c) {
  if (!c.contacts.empty()) return c.contacts.front().point;
  return c.transform ? c.transform->position() : sc::Vec3(0);
}

}  // namespace Oxvale::Effects
