/*
 * Answers animation events by name with spells, sounds and camera shakes. Spawning events find the
 * caster through Chara and a hand through HandR or HandL, then let Spawn copy a numbered template
 * from the ResourcesManager. Rocks are kept in a field between the event that creates them and the
 * one that releases them. The remaining events forward an operation name to an effect that has
 * already stored itself in one of the public fields. A missing caster, template or instance makes
 * an event do less or nothing, so a clip can play through regardless.
 */
#include "enemies/AnimEvent.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Cam.h"
#include "core/ResourcesManager.h"
#include "effects/BounceBall.h"
#include "effects/EffectConventions.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

namespace {
// The scalar part comes first, so this is the rotation that turns nothing.
const sc::Quat kIdentity(1, 0, 0, 0);
}

// Events are reached by the names given here, so a new event method needs its own t.Method row,
// and renaming a row breaks the clips that use the old name.
SC_REGISTER(AnimEvent, KXBehaviour) {
  t.Field("meteor", &AnimEvent::meteor);
  t.Field("lighning", &AnimEvent::lighning);
  t.Field("blackHole", &AnimEvent::blackHole);
  t.Field("kunaiStorm", &AnimEvent::kunaiStorm);
  t.Field("decoy", &AnimEvent::decoy);
  t.Field("kameHa", &AnimEvent::kameHa);
  t.Field("laserStraight", &AnimEvent::laserStraight);
  t.Field("amateratsuOrb", &AnimEvent::amateratsuOrb);
  t.Field("elecArc", &AnimEvent::elecArc);
  t.Field("storm", &AnimEvent::storm);
  t.Field("sismicRock", &AnimEvent::sismicRock);
  t.Field("fearZone", &AnimEvent::fearZone);
  t.Field("iceLaser", &AnimEvent::iceLaser);
  t.Field("iceGround", &AnimEvent::iceGround);
  t.Field("fireWall", &AnimEvent::fireWall);
  t.Field("cloud", &AnimEvent::cloud);
  t.Field("vortex", &AnimEvent::vortex);
  t.Method("EndSkill", &AnimEvent::EndSkill);
  t.Method("CamShakeMicro", &AnimEvent::CamShakeMicro);
  t.Method("CamShakeMini", &AnimEvent::CamShakeMini);
  t.Method("CamShakeLight", &AnimEvent::CamShakeLight);
  t.Method("CamShakeHeavy", &AnimEvent::CamShakeHeavy);
  t.Method("CamShakeStrong", &AnimEvent::CamShakeStrong);
  t.Method("InvokeFireBallBlue", &AnimEvent::InvokeFireBallBlue);
  t.Method("InvokeEnergyBalls", &AnimEvent::InvokeEnergyBalls);
  t.Method("InvokeKunai", &AnimEvent::InvokeKunai);
  t.Method("InvokeRock", &AnimEvent::InvokeRock);
  t.Method("ThrowRock", &AnimEvent::ThrowRock);
  t.Method("InvokeFireWave", &AnimEvent::InvokeFireWave);
  t.Method("InvokeTornado", &AnimEvent::InvokeTornado);
  t.Method("InvokeWindBlow", &AnimEvent::InvokeWindBlow);
  t.Method("InvokeBounceBall", &AnimEvent::InvokeBounceBall);
  t.Method("InvokeWaterSplash", &AnimEvent::InvokeWaterSplash);
  t.Method("InvokeWaterWave", &AnimEvent::InvokeWaterWave);
  t.Method("InvokeIceTrail", &AnimEvent::InvokeIceTrail);
  t.Method("InvokeIceRock", &AnimEvent::InvokeIceRock);
  t.Method("ShatterIceRock", &AnimEvent::ShatterIceRock);
  t.Method("InvokeFireTrail", &AnimEvent::InvokeFireTrail);
  t.Method("InvokeLaserBeam", &AnimEvent::InvokeLaserBeam);
  t.Method("InvokeLaserStraight", &AnimEvent::InvokeLaserStraight);
  t.Method("InvokeKameHa", &AnimEvent::InvokeKameHa);
  t.Method("InvokeIceLaser", &AnimEvent::InvokeIceLaser);
  t.Method("InvokeAmateratsu", &AnimEvent::InvokeAmateratsu);
  t.Method("InvokeGrenade", &AnimEvent::InvokeGrenade);
  t.Method("InvokeLandMine", &AnimEvent::InvokeLandMine);
  t.Method("InvokeBubbleMissile", &AnimEvent::InvokeBubbleMissile);
  t.Method("InvokeFlashGrenade", &AnimEvent::InvokeFlashGrenade);
  t.Method("InvokeTsunami", &AnimEvent::InvokeTsunami);
  t.Method("InvokeImpactPunch", &AnimEvent::InvokeImpactPunch);
  t.Method("InvokeImpactPush", &AnimEvent::InvokeImpactPush);
  t.Method("InvokeGroundImpact", &AnimEvent::InvokeGroundImpact);
  t.Method("IceGroundImpact", &AnimEvent::IceGroundImpact);
  t.Method("LightningImpact", &AnimEvent::LightningImpact);
  t.Method("VortexImpact", &AnimEvent::VortexImpact);
  t.Method("AmateratsuActivation", &AnimEvent::AmateratsuActivation);
  t.Method("FearActivation", &AnimEvent::FearActivation);
  t.Method("DecoyActivation", &AnimEvent::DecoyActivation);
  t.Method("KameHaActivation", &AnimEvent::KameHaActivation);
  t.Method("StormActivation", &AnimEvent::StormActivation);
  t.Method("KunaiStormActivation", &AnimEvent::KunaiStormActivation);
  t.Method("IceLaserActivation", &AnimEvent::IceLaserActivation);
  t.Method("SismicActivation", &AnimEvent::SismicActivation);
  t.Method("MeteorActivation", &AnimEvent::MeteorActivation);
  t.Method("BlackHoleActivation", &AnimEvent::BlackHoleActivation);
  t.Method("LaserActivation", &AnimEvent::LaserActivation);
  t.Method("FireWallActivation", &AnimEvent::FireWallActivation);
  t.Method("CloudActivation", &AnimEvent::CloudActivation);
  t.Method("KillKameHa", &AnimEvent::KillKameHa);
  t.Method("KillLaserStraight", &AnimEvent::KillLaserStraight);
  t.Method("KillIceLaser", &AnimEvent::KillIceLaser);
}

// Registered as a component of its own, so footsteps work on an object that has no AnimEvent.
SC_REGISTER(AnimationSound, KXBehaviour) { t.Method("Footstep", &AnimationSound::Footstep); }

const std::vector<std::string>& AnimEvent::EventNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& m : AnimEvent::StaticType().methods) out.push_back(m.name);
    return out;
  }();
  return names;
}

AnimEvent* AnimEvent::OfPlayer() {
  Character* c = Effects::PlayerCharacter();
  return c ? c->GetComponent<AnimEvent>() : nullptr;
}

void AnimEvent::Start() {
  _character = sc::Ref<Character>(GetComponent<Character>());
  // Spells leave from the hands, inside the caster's own capsule: they must pass through it.
  sc::Physics::IgnoreLayerCollision(Effects::kSpellLayer, gameObject()->layer(), true);
}

// Looks the component up again when the reference is empty, so an event that arrives before Start
// still finds its caster. The player's character is only a fallback and is not stored, so a later
// change of player is followed. The result can still be null.
Character* AnimEvent::Chara() {
  if (!_character) _character = sc::Ref<Character>(GetComponent<Character>());
  return _character ? _character.get() : Effects::PlayerCharacter();
}

// Never null: without a character or a hand bone it gives this object's own transform, which is
// why callers use the result without a test.
sc::Transform* AnimEvent::HandR() {
  Character* c = Chara();
  return c && c->handRPos ? c->handRPos->transform() : transform();
}

// Same fallback as HandR. Kunai, grenades, the land mine and the bubble missile leave from this
// side.
sc::Transform* AnimEvent::HandL() {
  Character* c = Chara();
  return c && c->handLPos ? c->handLPos->transform() : transform();
}

sc::GameObject* AnimEvent::Spawn(bool impact, int index, const sc::Vec3& position, const sc::Quat& rotation,
                                 sc::Transform* parent) {
  ResourcesManager* rm = RESOURCESMANAGER.get();
  const char* list = impact ? "impacts" : "projectiles";
  if (!rm) {
    sc::Log::Warning(sc::Str("AnimEvent: no ResourcesManager; ", list, " ", index, " not spawned"));
    return nullptr;
  }
  const auto& v = impact ? rm->impacts : rm->projectiles;
  // The range is tested before the slot is read, and an empty slot counts as absent. With 2
  // impacts loaded, indices 0 and 1 can spawn, while 2 logs a warning and gives null, so callers
  // must test the result before they aim it.
  if (index < 0 || index >= int(v.size()) || !v[size_t(index)]) {
    sc::Log::Warning(sc::Str("AnimEvent: ", list, " ", index, " is absent; nothing spawned"));
    return nullptr;
  }
  return sc::World::Current().Instantiate(v[size_t(index)].get(), position, rotation, parent);
}

void AnimEvent::Call(const sc::Ref<sc::Behaviour>& instance, const char* op) {
  if (!instance) return;
  // The lookup uses the instance's real type, as the fields only know it as a Behaviour. An empty
  // MessageArg is passed, so the operation must not need an argument. A gone instance is passed
  // over silently, while a type without the operation is logged.
  if (const sc::MethodInfo* m = instance->GetType().FindMethod(op)) m->call(*instance, sc::MessageArg{});
  else sc::Log::Warning(sc::Str("AnimEvent: ", instance->GetType().name, " has no operation ", op));
}

void AnimEvent::Kill(const sc::Ref<sc::Behaviour>& instance) {
  // Destroys the whole effect object, not just the behaviour. The field is not reset here; later
  // events rely on the reference testing false once its object is gone.
  if (instance && instance->gameObject()) sc::World::Current().Destroy(instance->gameObject());
}

// ---- the cast and the camera ---------------------------------------------------------------

void AnimEvent::EndSkill() {
  if (Character* c = Chara()) c->ClearSkillChoice();
}
void AnimEvent::CamShakeMicro() {
  if (CAM) CAM->CamShake(0.1f, 0.025f);
}
void AnimEvent::CamShakeMini() {
  if (CAM) CAM->CamShake(0.1f, 0.05f);
}
void AnimEvent::CamShakeLight() {
  if (CAM) CAM->CamShake(0.2f, 0.2f);
}
void AnimEvent::CamShakeHeavy() {
  if (CAM) CAM->CamShake(0.5f, 0.5f);
}
// Weaker than CamShakeHeavy in spite of the name: 0.3 against 0.5 in both arguments.
void AnimEvent::CamShakeStrong() {
  if (CAM) CAM->CamShake(0.3f, 0.3f);
}

// ---- spawns --------------------------------------------------------------------------------

void AnimEvent::InvokeFireBallBlue() {
  Character* c = Chara();
  if (!c) return;
  if (sc::GameObject* go = Spawn(false, 0, HandR()->position(), c->transform()->rotation(), Effects::MapTransform())) {
    // Replaces the caster's rotation given at the spawn, so the ball heads for the aim point even
    // when the body faces elsewhere.
    go->transform()->LookAt(Effects::AimPoint());
    Effects::PlaySound("Fireball", 1, Effects::RandomPitch());
  }
}

void AnimEvent::InvokeEnergyBalls() {
  Character* c = Chara();
  if (!c) return;
  // Played before the spawn, so it is heard even if the template is absent; the fireball above
  // sounds only when a ball exists.
  Effects::PlaySound("PoisonBall", 0.5f, Effects::RandomPitch());
  // The heading is the caster's own plus a random spread of up to 2.5 degrees in pitch and 10 in
  // yaw: a caster at yaw 90 sends balls between 80 and 100.
  if (sc::GameObject* go = Spawn(false, 1, HandR()->position(), kIdentity, Effects::MapTransform()))
    go->transform()->SetLocalEulerAngles(c->transform()->localEulerAngles() +
                                         sc::Vec3(Effects::Range(-2.5f, 2.5f), Effects::Range(-10.0f, 10.0f), 0));
}

void AnimEvent::InvokeKunai() {
  Character* c = Chara();
  if (!c) return;
  sc::Transform* ct = c->transform();
  // Aims at a point 50 units in front of the caster's position rather than of the hand, so the
  // flight closes in on the caster's centre line. A hand 1 unit to the side turns the kunai by
  // about 1.1 degrees.
  if (sc::GameObject* go = Spawn(false, 4, HandL()->position(), ct->rotation(), Effects::MapTransform()))
    go->transform()->LookAt(ct->position() + ct->forward() * 50.0f);
}

void AnimEvent::InvokeRock() {
  Effects::PlaySound("DroppingRocks", 1, Effects::RandomPitch());
  sc::Transform* hand = HandR();
  // Parented to the hand, the rock follows the animation until it is thrown. If the template has
  // no Rock behaviour the cast gives null and ThrowRock does nothing.
  if (sc::GameObject* go = Spawn(false, 5, hand->position(), hand->rotation(), hand))
    _rock = sc::Ref<sc::Behaviour>(dynamic_cast<sc::Behaviour*>(go->GetComponentByName("Rock")));
}

// Relies on InvokeRock having run earlier in the clip.
void AnimEvent::ThrowRock() { Call(_rock, "Throw"); }

void AnimEvent::InvokeFireWave() {
  Character* c = Chara();
  ResourcesManager* rm = RESOURCESMANAGER.get();
  if (!c) return;
  Effects::PlaySound("FireCharge2", 1, Effects::RandomPitch());
  sc::Vec3 offset(0);
  // The template's authored position serves as an offset from the caster, in world axes and not
  // turned with it: (0, 0.5, 0) with the caster at (3, 0, 4) gives (3, 0.5, 4). The list is tested
  // here too because the template is read before Spawn can check the index.
  if (rm && rm->projectiles.size() > 6 && rm->projectiles[6]) offset = rm->projectiles[6]->transform()->localPosition();
  Spawn(false, 6, c->transform()->position() + offset, c->transform()->rotation(), Effects::MapTransform());
}

void AnimEvent::InvokeTornado() {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  // Only x and z come from the hand; the height is the caster's plus 1. A raised hand at 1.8 over
  // a caster at 0 therefore still gives 1, whatever the pose at this frame.
  if (sc::GameObject* go = Spawn(false, 7, sc::Vec3(h.x, c->transform()->position().y + 1, h.z), kIdentity, Effects::MapTransform()))
    go->transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
}

void AnimEvent::InvokeWindBlow() {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  // Placed like the tornado but turned to the caster's facing.
  if (sc::GameObject* go = Spawn(false, 8, sc::Vec3(h.x, c->transform()->position().y + 1, h.z), kIdentity, Effects::MapTransform()))
    go->transform()->SetLocalRotation(c->transform()->rotation());
}

void AnimEvent::InvokeBounceBall() {
  Character* c = Chara();
  if (!c) return;
  sc::Transform* hand = HandR();
  const sc::Vec3 h = hand->position(), f = hand->forward();
  // One ball at the hand and one a unit before and behind it along the hand's forward axis, so the
  // three do not start inside one another's centre.
  const sc::Vec3 at[3] = {h, h + f, h - f};
  sc::GameObject* balls[3] = {};
  for (int i = 0; i < 3; ++i) {
    balls[i] = Spawn(false, 9, at[i], c->transform()->rotation(), Effects::MapTransform());
    // Each ball is aimed from its own place, so their paths meet at the aim point instead of
    // running parallel.
    if (balls[i]) balls[i]->transform()->LookAt(Effects::AimPoint());
  }
  // The outer balls get different side values, while ball 0 keeps those of the template. Each is
  // tested by itself, since any of the spawns may have failed.
  if (balls[1])
    if (auto* b = balls[1]->GetComponent<BounceBall>()) b->left = 0.1f;
  if (balls[2])
    if (auto* b = balls[2]->GetComponent<BounceBall>()) b->right = 0.1f;
}

void AnimEvent::InvokeWaterSplash() {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  // Lands 5 units ahead of the hand along the caster's facing, just above the caster's own height.
  Spawn(false, 10, sc::Vec3(h.x, c->transform()->position().y + 0.25f, h.z) + c->transform()->forward() * 5.0f, kIdentity,
        Effects::MapTransform());
}

void AnimEvent::RiseAndLaunch(int index, float below, float ahead, float rise, const char* component) {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  // Taken once at the cast: the wave keeps this direction even if the caster turns during the
  // rise.
  const sc::Vec3 fwd = c->transform()->forward();
  sc::GameObject* go =
      Spawn(false, index, sc::Vec3(h.x, c->transform()->position().y - below, h.z) + fwd * ahead, kIdentity, Effects::MapTransform());
  if (!go) return;
  sc::Transform* t = go->transform();
  // The callbacks run over the next second, when the wave may already be gone, so they hold a
  // testable reference instead of the bare pointer. The component name is copied for the same
  // span.
  sc::Ref<sc::Transform> wave(t);
  std::string comp = component;
  // The target height is fixed now, from the start position plus rise. The wave is turned again at
  // each update because it must face along fwd from wherever it has got to, and Launch comes only
  // once the rise is complete.
  sc::Tweens::MoveY(t, t->position().y + rise, 1.0f)
      .SetLink(go)
      .OnUpdate([wave, fwd] {
        if (wave) wave->LookAt(wave->position() + fwd);
      })
      .OnComplete([wave, comp] {
        if (!wave) return;
        Call(sc::Ref<sc::Behaviour>(dynamic_cast<sc::Behaviour*>(wave->gameObject()->GetComponentByName(comp))), "Launch");
      });
}

// Starts 5 below the caster and rises 5.25, so with the caster at height 0 the wave goes from -5
// to 0.25 before its launch.
void AnimEvent::InvokeWaterWave() { RiseAndLaunch(11, 5, 5, 5.25f, "WaterWave"); }
// Starts twice as deep and as far ahead as the water wave, and ends level with the caster: -10 +
// 10 = 0.
void AnimEvent::InvokeTsunami() { RiseAndLaunch(36, 10, 10, 10, "Tsunami"); }

void AnimEvent::InvokeIceTrail() {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  Spawn(false, 12, sc::Vec3(h.x, c->transform()->position().y + 1, h.z), kIdentity, Effects::MapTransform());
}

void AnimEvent::InvokeIceRock() {
  sc::Transform* hand = HandR();
  // Held in the hand and remembered in the same way as the rock, until ShatterIceRock.
  if (sc::GameObject* go = Spawn(false, 14, hand->position(), hand->rotation(), hand))
    _iceRock = sc::Ref<sc::Behaviour>(dynamic_cast<sc::Behaviour*>(go->GetComponentByName("IceRock")));
}

// The operation on the ice rock is called Throw as well, although the event speaks of shattering.
void AnimEvent::ShatterIceRock() { Call(_iceRock, "Throw"); }

void AnimEvent::InvokeFireTrail() {
  Character* c = Chara();
  if (!c) return;
  const sc::Vec3 h = HandR()->position();
  Spawn(false, 15, sc::Vec3(h.x, c->transform()->position().y + 1, h.z), kIdentity, Effects::MapTransform());
}

void AnimEvent::InvokeLaserBeam() {
  Character* c = Chara();
  if (!c) return;
  // Parented to the map, so the beam does not follow the hand after it is fired.
  if (sc::GameObject* go = Spawn(false, 16, HandR()->position(), c->transform()->rotation(), Effects::MapTransform()))
    go->transform()->LookAt(Effects::AimPoint());
}

void AnimEvent::InvokeLaserStraight() {
  // This spawn and the three after it hang from the right hand and move with it, unlike the beam
  // above. They take the caster's facing and are not turned to the aim point here.
  if (Character* c = Chara()) Spawn(false, 19, HandR()->position(), c->transform()->rotation(), HandR());
}
void AnimEvent::InvokeKameHa() {
  if (Character* c = Chara()) Spawn(false, 20, HandR()->position(), c->transform()->rotation(), HandR());
}
void AnimEvent::InvokeIceLaser() {
  if (Character* c = Chara()) Spawn(false, 21, HandR()->position(), c->transform()->rotation(), HandR());
}
void AnimEvent::InvokeAmateratsu() {
  if (Character* c = Chara()) Spawn(false, 35, HandR()->position(), c->transform()->rotation(), HandR());
}

void AnimEvent::InvokeGrenade() {
  // Thrown objects belong to the map from the start, so the hand's further movement does not drag
  // them along. The mine, the missile and the flash grenade do the same.
  if (Character* c = Chara()) Spawn(false, 24, HandL()->position(), c->transform()->rotation(), Effects::MapTransform());
}
void AnimEvent::InvokeLandMine() {
  if (Character* c = Chara()) Spawn(false, 25, HandL()->position(), c->transform()->rotation(), Effects::MapTransform());
}
void AnimEvent::InvokeBubbleMissile() {
  if (Character* c = Chara()) Spawn(false, 26, HandL()->position(), c->transform()->rotation(), Effects::MapTransform());
}
void AnimEvent::InvokeFlashGrenade() {
  if (Character* c = Chara()) Spawn(false, 27, HandL()->position(), c->transform()->rotation(), Effects::MapTransform());
}

void AnimEvent::InvokeImpactPunch() {
  // The player's character is asked first here, the reverse of Chara, but only for the rotation:
  // HandR still goes through Chara for the position.
  Character* c = Effects::PlayerCharacter();
  if (!c) c = Chara();
  if (!c) return;
  // The offset is in world axes and does not turn with the caster: a hand at (2, 3, 5) gives (2,
  // 2, 4) for every facing.
  Spawn(true, 0, HandR()->position() - sc::Vec3(0, 1, 1), c->transform()->rotation(), Effects::MapTransform());
}

void AnimEvent::InvokeImpactPush() {
  Character* c = Chara();
  ResourcesManager* rm = RESOURCESMANAGER.get();
  if (!c) return;
  Effects::PlaySound("FireCharge", 0.5f, Effects::RandomPitch());
  sc::Quat rot = kIdentity;
  // Spawn sets the rotation outright, so the template's authored one has to be read and passed on
  // to survive. Identity stands in when the template is absent, and Spawn then logs it.
  if (rm && rm->impacts.size() > 1 && rm->impacts[1]) rot = rm->impacts[1]->transform()->localRotation();
  Spawn(true, 1, c->transform()->position() + sc::Vec3(0, 2, 0), rot, Effects::MapTransform());
}

void AnimEvent::InvokeGroundImpact() {
  Character* c = Chara();
  ResourcesManager* rm = RESOURCESMANAGER.get();
  if (!c) return;
  // Both sounds come before the spawn and do not depend on it.
  Effects::PlaySound("ImpactGround", 1, Effects::RandomPitch());
  Effects::PlaySound("EarthQuake", 1, Effects::RandomPitch());
  sc::Quat rot = kIdentity;
  if (rm && rm->impacts.size() > 1 && rm->impacts[1]) rot = rm->impacts[1]->transform()->localRotation();
  Spawn(true, 2, c->transform()->position() + sc::Vec3(0, 1, 0), rot, Effects::MapTransform());
}

// ---- waiting instances ---------------------------------------------------------------------

void AnimEvent::IceGroundImpact() { Call(iceGround, "Impact"); }
void AnimEvent::LightningImpact() { Call(lighning, "Impact"); }
void AnimEvent::VortexImpact() {
  // Heard even when no vortex is waiting, because only the Call below depends on the instance.
  Effects::PlaySound("Glove", 1, Effects::RandomPitch());
  Effects::PlaySound("BlackHole", 1, Effects::RandomPitch());
  Call(vortex, "Impact");
}
// From here on an event only passes its operation on. The effect must have stored itself in its
// field by then, otherwise Call finds an empty reference and the event has no result.
void AnimEvent::AmateratsuActivation() { Call(amateratsuOrb, "Activation"); }
void AnimEvent::FearActivation() { Call(fearZone, "Activation"); }
void AnimEvent::DecoyActivation() { Call(decoy, "Activation"); }
void AnimEvent::KameHaActivation() { Call(kameHa, "Activation"); }
void AnimEvent::StormActivation() { Call(storm, "Activation"); }
void AnimEvent::KunaiStormActivation() { Call(kunaiStorm, "Activation"); }
void AnimEvent::IceLaserActivation() { Call(iceLaser, "Activation"); }
void AnimEvent::SismicActivation() { Call(sismicRock, "Activation"); }
void AnimEvent::MeteorActivation() { Call(meteor, "Activation"); }
void AnimEvent::BlackHoleActivation() { Call(blackHole, "Activation"); }
void AnimEvent::LaserActivation() { Call(laserStraight, "Activation"); }
void AnimEvent::FireWallActivation() { Call(fireWall, "Activation"); }
void AnimEvent::CloudActivation() { Call(cloud, "Activation"); }
// Last stage of the effects held in the hand: Invoke creates them, Activation sets them off, and
// this removes them. Killing one that is already gone does nothing.
void AnimEvent::KillKameHa() { Kill(kameHa); }
void AnimEvent::KillLaserStraight() { Kill(laserStraight); }
void AnimEvent::KillIceLaser() { Kill(iceLaser); }

// ---- footsteps -----------------------------------------------------------------------------

void AnimationSound::Footstep() {
  Effects::PlaySound("Footstep_Concrete" + std::to_string(sc::Random::Range(1, 5)), 0.1f, Effects::RandomPitch());
}

}  // namespace Oxvale
