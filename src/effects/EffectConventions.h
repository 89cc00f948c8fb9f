#pragma once
// The rules every spell effect shares: where effects are parented, how they read their upgrade
// level, how they find and filter enemies, how they sound, shake and remove themselves. Effect
// components include this header instead of repeating the rules.
#include <string>

#include "core/KXBehaviour.h"
#include "engine/core/Core.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"

namespace sc {
class AudioSource;
class Rigidbody;
}  // namespace sc

namespace Oxvale {

class Enemy;
class Character;

namespace Effects {

// Objects on this layer are the ground.
inline constexpr int kGroundLayer = 8;
// Spell effects live on this layer ("Spell"), which never collides with the caster.
inline constexpr int kSpellLayer = 10;
// Blast colliders carry this tag; land mines explode when one touches them.
inline const std::string kExplosionTag = "Explosion";
// Plain and spatial sounds are throttled with this delta.
inline constexpr float kSoundDelta = 0.03f;

// ---- upgrade scaling ------------------------------------------------------------------------
// The stored level of a spell: the preference integer `upgradeName` + "Upgrade" (0 undiscovered,
// 1 discovered, 2..99 bought).
int UpgradeLevel(const std::string& upgradeName);
// Float form: v × (1 + L/4), truncated toward zero; levels below 2 leave v unchanged.
float UpgradeFloat(float v, int level);
// Float form without the truncation.
float UpgradeFloatExact(float v, int level);
// Integer form: d + L × 0.5 × (d / 2), truncated toward zero; levels below 2 leave d unchanged.
int UpgradeInt(int d, int level);
// Scale form (uniform local scale, not truncated).
sc::Vec3 UpgradeScale(const sc::Vec3& s, int level);
// Applies the scale form to `t`'s local scale.
void UpgradeTransformScale(sc::Transform* t, int level);

// ---- ground and blasts ----------------------------------------------------------------------
inline bool IsGround(const sc::GameObject* go) { return go && go->layer() == kGroundLayer; }
bool IsBlast(const sc::Collider* c);

// ---- finding and filtering enemies ----------------------------------------------------------
// The enemy owning a collider: the Enemy on the collider's object, or null.
Enemy* EnemyOf(const sc::Collider* c);
Enemy* EnemyOf(const sc::Collision& c);
enum Filter : unsigned {
  kSkipProps = 1u << 0,
  kSkipSoldier = 1u << 1,
  kSkipCitizen = 1u << 2,
  kSkipInactive = 1u << 3,    // not yet activated with its wave
  kSkipKinematic = 1u << 4,   // root body kinematic: waiting, stopped or already carried
};
// True when `e` exists and passes every filter named in `filters`.
bool Passes(const Enemy* e, unsigned filters);
// The enemy owning `c` when it passes `filters`, else null.
Enemy* FilteredEnemy(const sc::Collider* c, unsigned filters);

// ---- the world the effects live in ----------------------------------------------------------
// The current map's transform (effects and their visuals are parented to it), or null.
sc::Transform* MapTransform();
// The player's character, or null.
Character* PlayerCharacter();
// The facing of the player's character (world forward when there is none).
sc::Vec3 CharacterForward();
// The player's aim point.
sc::Vec3 AimPoint();
// The right axis of the player object.
sc::Vec3 PlayerRight();

// ---- camera ---------------------------------------------------------------------------------
enum class Shake { None, Micro, Mini, Light, Heavy, Strong };
void CamShake(Shake s);

// ---- sound ----------------------------------------------------------------------------------
// Plain form: key "" and delta 0.03.
sc::AudioSource* PlaySound(const std::string& name, float volume, float pitch);
// Spatial form: attached to `parent`, not looping, key = name + the effect's instance number.
sc::AudioSource* PlaySpatial(const sc::Object* effect, const std::string& name, float volume, float pitch,
                             sc::Transform* parent, float maxDistance);
// A uniform draw in [a, b] (both bounds included).
float Range(float a, float b);
// The usual pitch draw, 0.8..1.2.
inline float RandomPitch() { return Range(0.8f, 1.2f); }

// ---- removal and spawning -------------------------------------------------------------------
// Tweens `owner`'s uniform scale to `to` over `duration`, then destroys its object.
void ShrinkAndDestroy(KXBehaviour* owner, float to = 0.1f, float duration = 1.0f);
// Copies `tmpl` at a world placement under the map; null (with a log line) without a template.
sc::GameObject* SpawnUnderMap(const sc::GameObject* tmpl, const sc::Vec3& position, const sc::Quat& rotation);
// Copies `tmpl` under the map at the template's own local placement.
sc::GameObject* SpawnUnderMapAsAuthored(const sc::GameObject* tmpl);
// The first contact point of a collision (the other object's position when there is none).
sc::Vec3 ContactPoint(const sc::Collision& c);

}  // namespace Effects
}  // namespace Oxvale
