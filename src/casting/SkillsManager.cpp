/*
 * Carries out spells on the character that shares this object. Each casting method starts an
 * animation through the character's animator, and some also play a sound or spawn a template from
 * the resources manager's projectiles list. SetTrigger, Sound, Projectile and SkySpawn hold the
 * shared steps and their null checks, so a missing animator or template costs only that part of
 * the spell. The table of names and triggers stands apart from the methods and has to be kept in
 * step with them by hand.
 */
#include "casting/SkillsManager.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/ResourcesManager.h"
#include "effects/EffectConventions.h"

namespace Oxvale {

// The trio spells are registered twice, by number and by name: UseTrioSkill4 and Rock run the same
// code.
SC_REGISTER(SkillsManager, KXBehaviour) {
  t.Method("UseDuoSkill1", &SkillsManager::UseDuoSkill1);
  t.Method("UseDuoSkill2", &SkillsManager::UseDuoSkill2);
  t.Method("UseDuoSkill3", &SkillsManager::UseDuoSkill3);
  t.Method("UseDuoSkill4", &SkillsManager::UseDuoSkill4);
  t.Method("UseDuoSkill5", &SkillsManager::UseDuoSkill5);
  t.Method("UseDuoSkill6", &SkillsManager::UseDuoSkill6);
  t.Method("UseDuoSkill7", &SkillsManager::UseDuoSkill7);
  t.Method("UseDuoSkill8", &SkillsManager::UseDuoSkill8);
  t.Method("UseDuoSkill9", &SkillsManager::UseDuoSkill9);
  t.Method("UseDuoSkill10", &SkillsManager::UseDuoSkill10);
  t.Method("UseTrioSkill1", &SkillsManager::UseTrioSkill1);
  t.Method("UseTrioSkill2", &SkillsManager::UseTrioSkill2);
  t.Method("UseTrioSkill3", &SkillsManager::UseTrioSkill3);
  t.Method("UseTrioSkill4", &SkillsManager::UseTrioSkill4);
  t.Method("UseTrioSkill5", &SkillsManager::UseTrioSkill5);
  t.Method("UseTrioSkill6", &SkillsManager::UseTrioSkill6);
  t.Method("UseTrioSkill7", &SkillsManager::UseTrioSkill7);
  t.Method("UseTrioSkill8", &SkillsManager::UseTrioSkill8);
  t.Method("UseTrioSkill9", &SkillsManager::UseTrioSkill9);
  t.Method("UseTrioSkill10", &SkillsManager::UseTrioSkill10);
  t.Method("UseQuadraSkill1", &SkillsManager::UseQuadraSkill1);
  t.Method("UseQuadraSkill2", &SkillsManager::UseQuadraSkill2);
  t.Method("UseQuadraSkill3", &SkillsManager::UseQuadraSkill3);
  t.Method("UseQuadraSkill4", &SkillsManager::UseQuadraSkill4);
  t.Method("UseQuadraSkill5", &SkillsManager::UseQuadraSkill5);
  t.Method("UseQuadraSkill6", &SkillsManager::UseQuadraSkill6);
  t.Method("UseQuadraSkill7", &SkillsManager::UseQuadraSkill7);
  t.Method("UseQuadraSkill8", &SkillsManager::UseQuadraSkill8);
  t.Method("UseQuadraSkill9", &SkillsManager::UseQuadraSkill9);
  t.Method("UseQuadraSkill10", &SkillsManager::UseQuadraSkill10);
  t.Method("UsePentaSkill1", &SkillsManager::UsePentaSkill1);
  t.Method("UsePentaSkill2", &SkillsManager::UsePentaSkill2);
  t.Method("UsePentaSkill3", &SkillsManager::UsePentaSkill3);
  t.Method("UsePentaSkill4", &SkillsManager::UsePentaSkill4);
  t.Method("UsePentaSkill5", &SkillsManager::UsePentaSkill5);
  t.Method("UsePentaSkill6", &SkillsManager::UsePentaSkill6);
  t.Method("UsePentaSkill7", &SkillsManager::UsePentaSkill7);
  t.Method("UsePentaSkill8", &SkillsManager::UsePentaSkill8);
  t.Method("UsePentaSkill9", &SkillsManager::UsePentaSkill9);
  t.Method("UsePentaSkill10", &SkillsManager::UsePentaSkill10);
  t.Method("FireBall", &SkillsManager::FireBall);
  t.Method("EnergyBalls", &SkillsManager::EnergyBalls);
  t.Method("ImpactsPush", &SkillsManager::ImpactsPush);
  t.Method("Rock", &SkillsManager::Rock);
  t.Method("Punch", &SkillsManager::Punch);
  t.Method("Kunais", &SkillsManager::Kunais);
  t.Method("Lightning", &SkillsManager::Lightning);
  t.Method("GroundImpacts", &SkillsManager::GroundImpacts);
  t.Method("FireWave", &SkillsManager::FireWave);
  t.Method("Vortex", &SkillsManager::Vortex);
}

namespace {
// Pairs each casting name with its animator parameter. The methods don't read this table, so a
// parameter renamed in one place must be renamed in the other. The parameter can differ from the
// method's name: UseTrioSkill3 leads to ImpactsPush, whose trigger is ImpactPush.
const std::pair<const char*, const char*> kTriggers[] = {
    {"UseDuoSkill1", "WindBlow"},
    {"UseDuoSkill2", "TornadoThrow"},
    {"UseDuoSkill3", "BounceFireBall"},
    {"UseDuoSkill4", "WaterSplash"},
    {"UseDuoSkill5", "WaterWave"},
    {"UseDuoSkill6", "IceTrail"},
    {"UseDuoSkill7", "IceGround"},
    {"UseDuoSkill8", "IceRock"},
    {"UseDuoSkill9", "FireTrail"},
    {"UseDuoSkill10", "LaserBeam"},
    {"UseTrioSkill1", "FireBall"},
    {"UseTrioSkill2", "EnergyBalls"},
    {"UseTrioSkill3", "ImpactPush"},
    {"UseTrioSkill4", "Rock"},
    {"UseTrioSkill5", "Punch"},
    {"UseTrioSkill6", "Kunais"},
    {"UseTrioSkill7", "Lightning"},
    {"UseTrioSkill8", "GroundImpacts"},
    {"UseTrioSkill9", "FireWave"},
    {"UseTrioSkill10", "Vortex"},
    {"UseQuadraSkill1", "FireWall"},
    {"UseQuadraSkill2", "LaserStraight"},
    {"UseQuadraSkill3", "IceLaser"},
    {"UseQuadraSkill4", "Decoy"},
    {"UseQuadraSkill5", "Grenade"},
    {"UseQuadraSkill6", "LandMine"},
    {"UseQuadraSkill7", "BubbleMissile"},
    {"UseQuadraSkill8", "FlashGrenade"},
    {"UseQuadraSkill9", "Whirl"},
    {"UseQuadraSkill10", "FearZone"},
    {"UsePentaSkill1", "Cloud"},
    {"UsePentaSkill2", "KameHa"},
    {"UsePentaSkill3", "Meteor"},
    {"UsePentaSkill4", "BlackHole"},
    {"UsePentaSkill5", "SismicRock"},
    {"UsePentaSkill6", "KunaiStorm"},
    {"UsePentaSkill7", "Storm"},
    {"UsePentaSkill8", "MegaPunch"},
    {"UsePentaSkill9", "Amateratsu"},
    {"UsePentaSkill10", "Tsunami"},
};
}  // namespace

const std::vector<std::string>& SkillsManager::CastingNames() {
  // Built once, on the first call, in table order: duo 1 to 10, then trio, quadra and penta. The
  // returned reference stays valid because the list is static.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& [name, trigger] : kTriggers) out.push_back(name);
    return out;
  }();
  return names;
}

// The match is exact and case-sensitive: UseDuoSkill3 gives BounceFireBall, while an unknown name
// gives an empty string.
std::string SkillsManager::TriggerOf(const std::string& castingName) {
  for (const auto& [name, trigger] : kTriggers)
    if (castingName == name) return trigger;
  return "";
}

void SkillsManager::Start() { _character = sc::Ref<Character>(GetComponent<Character>()); }

Character* SkillsManager::Chara() {
  // Looks the character up again whenever the reference is empty, so casts work before Start has
  // run.
  if (!_character) _character = sc::Ref<Character>(GetComponent<Character>());
  return _character.get();
}

void SkillsManager::SetTrigger(const char* trigger) {
  Character* c = Chara();
  // Without a character or animator this does nothing, and the caller still goes on to its sounds
  // and spawns.
  if (c && c->animator) c->animator->SetTrigger(trigger);
}

void SkillsManager::Sound(const std::string& name, float volume) {
  // The pitch is drawn anew for each call, so repeats of one sound vary.
  Effects::PlaySound(name, volume, Effects::RandomPitch());
}

sc::GameObject* SkillsManager::Projectile(int index) {
  ResourcesManager* rm = RESOURCESMANAGER.get();
  // The range is tested before the slot is read, and an empty slot counts as absent. Callers get
  // the shared template itself, to be instantiated and not changed, or null.
  if (!rm || index < 0 || index >= int(rm->projectiles.size()) || !rm->projectiles[size_t(index)]) {
    sc::Log::Warning(sc::Str("SkillsManager: projectiles ", index, " is absent; nothing spawned"));
    return nullptr;
  }
  return rm->projectiles[size_t(index)].get();
}

sc::GameObject* SkillsManager::SkySpawn(int index) {
  Character* c = Chara();
  sc::GameObject* tmpl = Projectile(index);
  if (!c || !tmpl) return nullptr;
  // Template 2 lends its rotation to whatever is spawned here, whichever index was asked for. If
  // it is absent the spawn still happens, with the identity rotation and a logged warning.
  sc::GameObject* orient = Projectile(2);
  const sc::Quat rot = orient ? orient->transform()->rotation() : sc::Quat(1, 0, 0, 0);
  sc::Transform* ct = c->transform();
  // 20 units up and 25 ahead: a character at the origin facing (0, 0, 1) gives (0, 20, 25).
  const sc::Vec3 at = ct->position() + sc::Vec3(0, 20, 0) + ct->forward() * 25.0f;
  // The character is the parent, so the spawned object hangs on its transform, unlike the spawns
  // placed under the map.
  return sc::World::Current().Instantiate(tmpl, at, rot, ct);
}

// ---- trio spells by name -------------------------------------------------------------------

void SkillsManager::FireBall() {
  SetTrigger("FireBall");
  Sound("FireStart", 1);
}
void SkillsManager::EnergyBalls() {
  SetTrigger("EnergyBalls");
  Sound("PreparePoison", 1);
}
void SkillsManager::ImpactsPush() { SetTrigger("ImpactPush"); }
void SkillsManager::Rock() { SetTrigger("Rock"); }
void SkillsManager::Punch() {
  SetTrigger("Punch");
  Character* c = Chara();
  // A missing character counts as a man, so a sound name can still be formed.
  const bool man = c ? c->isMan : true;
  Sound(std::string("Attack") + (man ? "Man" : "Woman") + std::to_string(sc::Random::Range(1, 6)), 1);
  // The impact sound comes a second after the shout, which starts with the animation.
  InvokeCallback(1.0f, [this] { Sound("FirePunch", 1); });
}
void SkillsManager::Kunais() { SetTrigger("Kunais"); }
void SkillsManager::Lightning() {
  SetTrigger("Lightning");
  SkySpawn(2);
  // The thunder follows the trigger and the spawn by 1.5 s, at half volume.
  InvokeCallback(1.5f, [this] { Sound("Thunder", 0.5f); });
}
void SkillsManager::GroundImpacts() { SetTrigger("GroundImpacts"); }
void SkillsManager::FireWave() { SetTrigger("FireWave"); }
void SkillsManager::Vortex() {
  SetTrigger("Vortex");
  SkySpawn(3);
}

// ---- the forty casting operations ----------------------------------------------------------

void SkillsManager::UseDuoSkill1() {
  // Spells with this single line only start their animation; nothing here spawns an object or ends
  // the cast for them.
  SetTrigger("WindBlow");
}
void SkillsManager::UseDuoSkill2() {
  SetTrigger("TornadoThrow");
}
void SkillsManager::UseDuoSkill3() {
  SetTrigger("BounceFireBall");
}
void SkillsManager::UseDuoSkill4() {
  SetTrigger("WaterSplash");
}
void SkillsManager::UseDuoSkill5() {
  SetTrigger("WaterWave");
}
void SkillsManager::UseDuoSkill6() {
  SetTrigger("IceTrail");
}
void SkillsManager::UseDuoSkill7() {
  SetTrigger("IceGround");
  // The index is a position in the projectiles list, as in the other SkySpawn calls, so reordering
  // that list changes what the spells spawn.
  SkySpawn(13);
}
void SkillsManager::UseDuoSkill8() {
  SetTrigger("IceRock");
}
void SkillsManager::UseDuoSkill9() {
  SetTrigger("FireTrail");
}
void SkillsManager::UseDuoSkill10() {
  SetTrigger("LaserBeam");
}
// The numbered trio methods only forward to the named ones, so a change to a trio spell belongs
// there and reaches both names.
void SkillsManager::UseTrioSkill1() { FireBall(); }
void SkillsManager::UseTrioSkill2() { EnergyBalls(); }
void SkillsManager::UseTrioSkill3() { ImpactsPush(); }
void SkillsManager::UseTrioSkill4() { Rock(); }
void SkillsManager::UseTrioSkill5() { Punch(); }
void SkillsManager::UseTrioSkill6() { Kunais(); }
void SkillsManager::UseTrioSkill7() { Lightning(); }
void SkillsManager::UseTrioSkill8() { GroundImpacts(); }
void SkillsManager::UseTrioSkill9() { FireWave(); }
void SkillsManager::UseTrioSkill10() { Vortex(); }
void SkillsManager::UseQuadraSkill1() {
  SetTrigger("FireWall");
  SkySpawn(18);
}
void SkillsManager::UseQuadraSkill2() {
  SetTrigger("LaserStraight");
}
void SkillsManager::UseQuadraSkill3() {
  SetTrigger("IceLaser");
}
void SkillsManager::UseQuadraSkill4() {
  SetTrigger("Decoy");
  SkySpawn(23);
}
void SkillsManager::UseQuadraSkill5() {
  SetTrigger("Grenade");
}
void SkillsManager::UseQuadraSkill6() {
  SetTrigger("LandMine");
}
void SkillsManager::UseQuadraSkill7() {
  SetTrigger("BubbleMissile");
}
void SkillsManager::UseQuadraSkill8() {
  SetTrigger("FlashGrenade");
}
void SkillsManager::UseQuadraSkill10() {
  SetTrigger("FearZone");
  SkySpawn(29);
}
void SkillsManager::UsePentaSkill1() {
  SetTrigger("Cloud");
  SkySpawn(17);
}
void SkillsManager::UsePentaSkill2() {
  SetTrigger("KameHa");
}
void SkillsManager::UsePentaSkill3() {
  SetTrigger("Meteor");
  SkySpawn(22);
}
void SkillsManager::UsePentaSkill4() {
  SetTrigger("BlackHole");
  SkySpawn(30);
}
void SkillsManager::UsePentaSkill5() {
  SetTrigger("SismicRock");
  SkySpawn(31);
}
void SkillsManager::UsePentaSkill6() {
  SetTrigger("KunaiStorm");
  // Placed 2 units above the character but under the map, unrotated, so it does not follow the
  // character afterwards.
  if (Character* c = Chara())
    if (sc::GameObject* p = Projectile(32))
      sc::World::Current().Instantiate(p, c->transform()->position() + sc::Vec3(0, 2, 0), sc::Quat(1, 0, 0, 0), Effects::MapTransform());
}
void SkillsManager::UsePentaSkill7() {
  SetTrigger("Storm");
  if (Character* c = Chara())
    if (sc::GameObject* p = Projectile(33)) {
      // A character without a left hand anchor uses its own transform, so the effect still
      // appears.
      sc::Transform* hand = c->handLPos ? c->handLPos->transform() : c->transform();
      // The angles set next replace the whole local rotation, so the character's rotation passed
      // here does not last: the object ends at -90 degrees about X relative to the map transform.
      if (sc::GameObject* go = sc::World::Current().Instantiate(p, hand->position(), c->transform()->rotation(), Effects::MapTransform()))
        go->transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
    }
}
void SkillsManager::UsePentaSkill8() {
  SetTrigger("MegaPunch");
  if (Character* c = Chara())
    if (sc::GameObject* p = Projectile(34)) {
      sc::Transform* hand = c->handRPos ? c->handRPos->transform() : c->transform();
      // The hand is both position and parent, so the effect travels with the punch; without a
      // right hand anchor it rides on the character.
      sc::World::Current().Instantiate(p, hand->position(), c->transform()->rotation(), hand);
    }
}
void SkillsManager::UsePentaSkill9() {
  SetTrigger("Amateratsu");
}
void SkillsManager::UsePentaSkill10() {
  SetTrigger("Tsunami");
}

// The whirl ends the cast itself, 3 s later, with no animation event.
void SkillsManager::UseQuadraSkill9() {
  Character* c = Chara();
  // Leaving before the lock matters: with no character, control is never taken away.
  if (!c) return;
  // Whirl is a bool here and not a trigger, so it stays on until the callback switches it off.
  if (c->animator) c->animator->SetBool("Whirl", true);
  sc::GameObject* whirl = nullptr;
  if (sc::GameObject* p = Projectile(28))
    whirl = sc::World::Current().Instantiate(p, c->transform()->position() + sc::Vec3(0, 2.5f, 0), c->transform()->rotation(),
                                             Effects::MapTransform());
  // Stops drags from turning the character while the whirl runs; this happens even when template
  // 28 is absent.
  if (PLAYER) PLAYER->_isControllable = false;
  sc::Ref<sc::GameObject> whirlRef(whirl);
  InvokeCallback(3.0f, [this, whirlRef] {
    // Looked up afresh, since the character may have gone during the wait.
    Character* ch = Chara();
    if (ch && ch->animator) ch->animator->SetBool("Whirl", false);
    // The reference is empty if nothing was spawned or the whirl is already destroyed.
    if (whirlRef) sc::World::Current().Destroy(whirlRef.get());
    if (ch) ch->ClearSkillChoice();
    // Outside the character checks, so control comes back even if the character is gone.
    if (PLAYER) PLAYER->_isControllable = true;
  });
}

}  // namespace Oxvale
