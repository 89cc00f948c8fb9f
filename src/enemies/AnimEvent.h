#pragma once
// AnimEvent: the receiver of the character's casting-clip events. Each event spawns an effect
// template at a hand or at the character, aims it, plays a sound or shakes the camera, or sets
// off the waiting effect instance that the cast created. AnimationSound plays footsteps.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"

namespace Oxvale {

class Character;

class AnimEvent : public KXBehaviour {
  SC_OBJECT(AnimEvent)
 public:
  // Waiting instances: each effect kind stores itself here when created (or at its first
  // frame); the newest instance of a kind wins. They are plain behaviours so that any effect
  // can register; events call their reflected `Activation` / `Impact` by name.
  sc::Ref<sc::Behaviour> meteor;
  sc::Ref<sc::Behaviour> lighning;
  sc::Ref<sc::Behaviour> blackHole;
  sc::Ref<sc::Behaviour> kunaiStorm;
  sc::Ref<sc::Behaviour> decoy;
  sc::Ref<sc::Behaviour> kameHa;
  sc::Ref<sc::Behaviour> laserStraight;
  sc::Ref<sc::Behaviour> amateratsuOrb;
  sc::Ref<sc::Behaviour> elecArc;
  sc::Ref<sc::Behaviour> storm;
  sc::Ref<sc::Behaviour> sismicRock;
  sc::Ref<sc::Behaviour> fearZone;
  sc::Ref<sc::Behaviour> iceLaser;
  sc::Ref<sc::Behaviour> iceGround;
  sc::Ref<sc::Behaviour> fireWall;
  sc::Ref<sc::Behaviour> cloud;
  sc::Ref<sc::Behaviour> vortex;

  // The AnimEvent on the player's character, or null.
  static AnimEvent* OfPlayer();

  void Start() override;

  void EndSkill();
  void CamShakeMicro();
  void CamShakeMini();
  void CamShakeLight();
  void CamShakeHeavy();
  void CamShakeStrong();

  void InvokeFireBallBlue();
  void InvokeEnergyBalls();
  void InvokeKunai();
  void InvokeRock();
  void ThrowRock();
  void InvokeFireWave();
  void InvokeTornado();
  void InvokeWindBlow();
  void InvokeBounceBall();
  void InvokeWaterSplash();
  void InvokeWaterWave();
  void InvokeIceTrail();
  void InvokeIceRock();
  void ShatterIceRock();
  void InvokeFireTrail();
  void InvokeLaserBeam();
  void InvokeLaserStraight();
  void InvokeKameHa();
  void InvokeIceLaser();
  void InvokeAmateratsu();
  void InvokeGrenade();
  void InvokeLandMine();
  void InvokeBubbleMissile();
  void InvokeFlashGrenade();
  void InvokeTsunami();
  void InvokeImpactPunch();
  void InvokeImpactPush();
  void InvokeGroundImpact();

  void IceGroundImpact();
  void LightningImpact();
  void VortexImpact();
  void AmateratsuActivation();
  void FearActivation();
  void DecoyActivation();
  void KameHaActivation();
  void StormActivation();
  void KunaiStormActivation();
  void IceLaserActivation();
  void SismicActivation();
  void MeteorActivation();
  void BlackHoleActivation();
  void LaserActivation();
  void FireWallActivation();
  void CloudActivation();
  void KillKameHa();
  void KillLaserStraight();
  void KillIceLaser();

  // Every event name the casting clips may call (used by the content check).
  static const std::vector<std::string>& EventNames();

 private:
  Character* Chara();
  sc::Transform* HandR();
  sc::Transform* HandL();
  // A copy of `projectiles`[index] (or `impacts`[index]); null with a log line when absent.
  sc::GameObject* Spawn(bool impact, int index, const sc::Vec3& position, const sc::Quat& rotation, sc::Transform* parent);
  // Calls the reflected operation `op` on a waiting instance; nothing when it is gone.
  static void Call(const sc::Ref<sc::Behaviour>& instance, const char* op);
  static void Kill(const sc::Ref<sc::Behaviour>& instance);
  // The rise of a wave from below ground for 1 s, then `Launch` on its `component`.
  void RiseAndLaunch(int index, float below, float ahead, float rise, const char* component);

  sc::Ref<Character> _character;
  sc::Ref<sc::Behaviour> _rock;
  sc::Ref<sc::Behaviour> _iceRock;
};

class AnimationSound : public KXBehaviour {
  SC_OBJECT(AnimationSound)
 public:
  void Footstep();
};

}  // namespace Oxvale
