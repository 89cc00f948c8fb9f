#pragma once
// Enemy: every hostile actor of a level, and the base of the interactive world objects. It
// waits with its wave, walks to the character with a navigation agent once the wave starts,
// strikes on contact, and is hurt, pushed, slowed, frightened, stunned, bubbled or turned only
// through the operations below. A counted death fills the gauge, pays coins and leaves the wave.
#include <functional>
#include <vector>

#include "core/KXBehaviour.h"
#include "engine/animation/Animator.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"

namespace Oxvale {

class Step;

class Enemy : public KXBehaviour {
  SC_OBJECT(Enemy)
 public:
  sc::Ref<sc::ui::Image> hpBar;
  float ultimatePoints = 50;
  float animSpeed = 1;
  float hp = 10;
  sc::Ref<sc::Transform> hips;
  float _hpBase = 10;
  sc::Event<> OnFall;
  sc::Event<> OnHit;
  sc::Event<> OnDie;
  sc::Event<> OnActivation;
  sc::Ref<Step> currentStep;
  bool _onceDead = false;
  bool _bubbled = false;
  bool _soldier = false;
  bool citizen = false;
  bool _props = false;

  sc::Rigidbody* rb() const { return _rb.get(); }
  sc::NavMeshAgent* agent() const { return _agent.get(); }
  float baseSpeed() const { return _baseSpeed; }
  void set_baseSpeed(float s) { _baseSpeed = s; }
  sc::Animator* animator() const { return _animator.get(); }
  bool _activated() const { return _isActivated; }
  void set_activated(bool a) { _isActivated = a; }
  bool onceFlashed() const { return _onceFlashed; }
  bool onceFear() const { return _onceFear; }
  bool onceStop() const { return _onceStop; }
  bool mindControlled() const { return _mc; }

  // Creation does not run the base hook (the registry is already filled by then).
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnTriggerEnter(sc::Collider& other) override;
  void OnDestroyNotQuitting() override;

  virtual void Activation();
  void TakeDamage(float damage, const sc::Vec3& projection);
  void Die(const sc::Vec3& projection);
  void FallFlat();
  void SlowDown();
  void Fear(float time);
  void Flashed(float time);
  void Bubbled();
  bool StopMouvement();
  bool ResetMouvement();
  void ActionPlay(float stopTimer, std::function<void()> OnComplete);
  void ChangeTarget(bool change, sc::Transform* t);
  void MindControlled();
  void Attack();
  void Impact();
  void ImpactMC();
  void MCDeath() {}
  void Unactivation();
  void ActivateRagdoll(const sc::Vec3& projection);
  void DesactivateRagdoll();

 protected:
  bool _onceFlashed = false;
  bool _onceFear = false;
  bool _onceStop = false;
  // For kinds that skip the enemy's creation (world objects take their body at their start).
  void set_rb(sc::Rigidbody* b) { _rb = sc::Ref<sc::Rigidbody>(b); }

 private:
  void GainCoin();
  void SoldierDeath();
  Enemy* SearchEnemy();
  float Distance(sc::Transform* pointA, sc::Transform* pointB) const;
  void StopVelocity();
  void StopSlow();
  void SetUpDifficulty();
  void SetBarWidth(float w);
  void FaceBarToCharacter();
  // Tints every body part (slowed: cyan) or gives each its own colour back.
  void SetSkinColor(bool slowed);
  // A live, free enemy whose agent is on: the only kind a status end may re-aim.
  bool AgentSteerable() const;
  // The death of a turned enemy: smoke for a soldier, an ordinary death otherwise.
  void DieMC();

  sc::Ref<sc::Rigidbody> _rb;
  sc::Ref<sc::NavMeshAgent> _agent;
  float _baseSpeed = 0;
  sc::Ref<sc::Animator> _animator;
  bool _isActivated = false;
  bool _slowBool = false;
  float _slowTimer = 0;
  sc::Ref<sc::MeshRenderer> _skinRenderer;
  sc::Color _baseSkinColor{1, 1, 1, 1};
  sc::Vec3 _startPos{0, 0, 0};
  float _deathHeight = 0;        // where the root stood when the ragdoll took over
  bool _ragdollFrozen = false;   // flung out of the level: no longer simulated
  // The template's own values: difficulty scales from these, once per activation.
  float _hpAuthored = 10;
  float _speedAuthored = 0;
  sc::Ref<Enemy> _targetE;
  bool _mc = false;
  struct SkinPart {
    sc::Ref<sc::MeshRenderer> renderer;
    sc::Color baseColor;
  };
  std::vector<SkinPart> _skinParts;
  sc::Ref<sc::GameObject> _hpBarObject;  // the bar's world canvas, removed at death
};

}  // namespace Oxvale
