/*
 * Holds one enemy at a time limit that runs whether or not the trap is ever armed. Start disables
 * the box and registers with the player's animation events, and Activation enables it; the trigger
 * callback then captures a single enemy, which Update keeps in place. Annulation ends the hold by
 * hiding the ball, detaching the enemy and finishing it off. ElecDamage is independent of this
 * sequence and reacts to whatever its own trigger reports.
 */
#include "effects/ElectricArc.h"

#include "casting/Character.h"
#include "core/Step.h"
#include "effects/EffectConventions.h"
#include "enemies/AnimEvent.h"
#include "enemies/Enemy.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(ElectricArc, KXBehaviour) {
  t.Field("capturePos", &ElectricArc::capturePos);
  t.Field("ballElec", &ElectricArc::ballElec);
  t.Field("arcElec", &ElectricArc::arcElec);
  t.Method("Activation", &ElectricArc::Activation);
}

SC_REGISTER(ElecDamage, KXBehaviour) {}

void ElectricArc::Start() {
  if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(false);
  if (AnimEvent* ae = AnimEvent::OfPlayer()) ae->elecArc = sc::Ref<sc::Behaviour>(this);
  // Counted from Start, not from arming: a trap armed after 2 seconds has 5 left for both catching
  // and holding.
  InvokeCallback(7.0f, [this] { Annulation(); });
}

void ElectricArc::Activation() {
  // The facing is taken once, at arming, so later turns of the character do not swing the arc.
  if (Character* c = Effects::PlayerCharacter()) transform()->SetEulerAngles(c->transform()->eulerAngles());
  if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(true);
  if (arcElec) arcElec->SetActive(true);
}

void ElectricArc::OnTriggerEnter(sc::Collider& other) {
  if (_captured || _released) return;
  // Skipping kinematic bodies leaves out enemies that are still waiting, stopped or already
  // carried by another effect.
  Enemy* e = Effects::FilteredEnemy(&other, Effects::kSkipKinematic);
  if (!e) return;
  _currentEnemy = sc::Ref<Enemy>(e);
  _captured = true;
  e->Bubbled();
  if (capturePos) e->transform()->SetParent(capturePos.get(), true);
  if (sc::Transform* first = e->transform()->GetChild(0)) sc::Tweens::LocalMove(first, sc::Vec3(0), 2.0f).SetLink(this);
  sc::Tweens::LocalMove(e->transform(), sc::Vec3(0), 1.0f).SetLink(this).OnComplete([this] {
    if (ballElec) ballElec->SetActive(true);
  });
}

void ElectricArc::Update() {
  if (!_captured || _released || !capturePos) return;
  if (sc::Transform* first = capturePos->GetChild(0)) first->SetPosition(capturePos->position());
}

void ElectricArc::Annulation() {
  // Set before anything else, and even with no catch, so that neither the trigger nor Update acts
  // after the release.
  _released = true;
  if (ballElec) ballElec->SetActive(false);
  Enemy* e = _currentEnemy.get();
  if (!e) return;
  // Both tweens head for local zero. Left running after the change of parent, they would pull the
  // enemy toward the origin of its step or of the map.
  sc::Tweens::Kill(e->transform());
  if (sc::Transform* first = e->transform()->GetChild(0)) sc::Tweens::Kill(first);
  Step* step = e->currentStep.get();
  e->transform()->SetParent(step ? step->transform() : Effects::MapTransform(), true);
  // A bubbled enemy can never be found again; left floating it would hold its wave open for
  // good, so the release ends it.
  if (!e->_onceDead && e->_activated()) e->Die(sc::Vec3(0));
}

void ElecDamage::OnTriggerStay(sc::Collider& other) {
  // Asked for on each stay callback, so the total grows with the time spent inside: 20 callbacks
  // request 5 damage.
  if (Enemy* e = Effects::EnemyOf(&other)) e->TakeDamage(0.25f, sc::Vec3(0, 5000, 0));
}

}  // namespace Oxvale
