/*
 * Turns a hit on a world object into one action chosen by activeType. Start ties the object to a
 * step, the authored one or that of the nearest ordinary enemy, and hooks ActivableActivated to
 * the object's own OnDie. A hit then acts only while that step is the map's current one, and _once
 * or _onceManeki keeps it from acting twice. The box kinds go through BoxActivation, which swaps
 * the intact mesh for thrown fracture pieces and an effect detached from the object.
 */
#include "enemies/Activable.h"

#include <cmath>
#include <limits>

#include "casting/Player.h"
#include "core/Cam.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "effects/EffectConventions.h"
#include "engine/physics/Collider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(Activable, Enemy) {
  t.Field("activeType", &Activable::activeType);
  t.Field("fxExplosion", &Activable::fxExplosion);
  t.Field("fracture", &Activable::fracture);
  t.Field("soldier", &Activable::soldier);
  // Authored when the nearest enemy would pick the wrong wave.
  t.template Field<sc::Ref<Step>>("currentStep", &Enemy::currentStep);
}

namespace {
constexpr float kPi = 3.14159265358979f;

Map* CurrentMap() { return KXBehaviour::GAME ? KXBehaviour::GAME->map.get() : nullptr; }

float CoinsForDifficulty() {
  Difficulty d = KXBehaviour::GAME ? KXBehaviour::GAME->currentDifficulty : Difficulty::normal;
  switch (d) {
    case Difficulty::hard: return 150;
    case Difficulty::extreme: return 200;
    default: return 100;
  }
}

bool IsUnder(sc::Transform* t, sc::Transform* root) { return root && (t == root || t->IsChildOf(root)); }
}  // namespace

void Activable::Start() {
  OnDie.Subscribe(this, [this] { ActivableActivated(); });
  set_activated(true);
  if (activeType == TypeOfActivable::rescueSoldier && soldier) soldier->_soldier = true;
  if (activeType == TypeOfActivable::citizen) citizen = true;
  // NearestEnemyStep skips enemies with this flag, so these objects do not take their wave from
  // one another.
  _props = true;
  set_rb(GetComponent<sc::Rigidbody>());
  _ownAnimator = sc::Ref<sc::Animator>(GetComponent<sc::Animator>());
  if (!currentStep) currentStep = sc::Ref<Step>(NearestEnemyStep());
  if (!currentStep)
    sc::Log::Warning(sc::Str("Activable '", gameObject()->name(), "': no enemy in the map to take a wave from; it never fires"));
  // BoxActivation sets this world rotation again after detaching the effect, so a box that has
  // been tipped over still shows it as it stood at the start.
  if (fxExplosion) _baseRot = fxExplosion->transform()->rotation();
}

Step* Activable::NearestEnemyStep() {
  Map* map = CurrentMap();
  if (!map) return nullptr;
  Step* best = nullptr;
  // Infinity lets the first eligible enemy win at any distance; with enemies at 7 in one step and
  // 4 in another, the second step is returned.
  float bestDistance = std::numeric_limits<float>::infinity();
  for (const auto& s : map->steps) {
    if (!s || !s->enemiesParent) continue;
    // The wave as it stands authored: the step may not have gathered its list yet this frame.
    for (Enemy* e : s->enemiesParent->GetComponentsInChildren<Enemy>()) {
      if (e == this || e->_props || e->GetComponent<Activable>()) continue;
      float d = Distance(transform(), e->transform());
      if (d < bestDistance) {  // strict: the first found wins a tie
        bestDistance = d;
        best = s.get();
      }
    }
  }
  return best;
}

float Activable::Distance(sc::Transform* a, sc::Transform* b) const { return glm::distance(a->position(), b->position()); }

void Activable::ActivableActivated() {
  if (_once) return;
  // No current step (the map has run out of waves) counts as no wave: nothing fires.
  Map* map = CurrentMap();
  Step* current = map ? map->CurrentStep() : nullptr;
  // Leaves _once unset, so a hit before the object's wave begins does not use it up. An empty
  // currentStep never matches, since current is non-null by then.
  if (!current || currentStep.get() != current) return;

  switch (activeType) {
    case TypeOfActivable::tntBoom:
      _once = true;
      BoxActivation();
      PlayAtAnchor("GrenadeExplo", 1);
      break;
    case TypeOfActivable::tntFlash:
      _once = true;
      BoxActivation();
      if (transform()->childCount() > 0)
        Effects::PlaySpatial(this, "Flash", 1, 1, transform()->GetChild(0), 500);
      break;
    case TypeOfActivable::rescueSoldier: {
      _once = true;
      if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(false);
      // With the collider off nothing would hold the body up, so it is made kinematic, which
      // gravity does not move.
      if (rb()) rb()->isKinematic = true;
      if (transform()->childCount() > 2) transform()->GetChild(2)->gameObject()->SetActive(false);
      FracturationExplode(fracture.get());
      if (soldier) {
        soldier->transform()->SetParent(map->transform(), true);
        soldier->Activation();
        soldier->MindControlled();
      }
      break;
    }
    case TypeOfActivable::citizen: {
      _once = true;
      Effects::PlaySound("DeathWoman" + std::to_string(sc::Random::Range(1, 11)), 1, Effects::Range(0.8f, 1.2f));
      if (_ownAnimator) _ownAnimator->SetTrigger("Death");
      // Losing waits one second after the Death trigger; GAME is tested again because it may be
      // gone by then.
      InvokeCallback(1.0f, [] {
        if (GAME) GAME->Lose();
      });
      break;
    }
    case TypeOfActivable::coinBox:
      _once = true;
      BoxActivation();
      GainCoin();
      PlayAtAnchor("Cash1", 0.3f);
      InvokeCallback(0.1f, [this] { PlayAtAnchor("Cash1", 0.2f); });
      InvokeCallback(0.2f, [this] { PlayAtAnchor("Cash1", 0.1f); });
      break;
    case TypeOfActivable::maneki: {
      // The cat never sets _once, so this flag alone drops hits that land during a reaction.
      if (_onceManeki) return;
      _onceManeki = true;
      Effects::PlaySpatial(this, "Cash1", 0.2f, Effects::Range(0.7f, 1.2f), transform(), 500);
      if (fxExplosion) {
        fxExplosion->SetActive(true);
        for (sc::ParticleSystem* ps : fxExplosion->GetComponentsInChildren<sc::ParticleSystem>()) ps->Play();
      }
      GainCoin();
      // Each reaction takes 0.5 off the scale: from 2.5 it goes to 2, 1.5 and 1, and at 1, below
      // 1.1, the cat vanishes after its third payment.
      float to = transform()->localScale().x - 0.5f;
      sc::Tweens::Scale(transform(), to, 0.3f).SetEase(sc::Ease::InOutElastic).SetLink(this).OnComplete([this] {
        _onceManeki = false;
        if (transform()->localScale().x < 1.1f) {
          _onceManeki = true;  // vanishing: no more reactions
          sc::Tweens::Scale(transform(), 0.01f, 0.1f).SetLink(this).OnComplete([this] { sc::Destroy(gameObject()); });
        }
      });
      break;
    }
  }
}

// Spatial sound on the object's first child (the anchor that stays when the mesh goes).
void Activable::PlayAtAnchor(const std::string& name, float volume) {
  sc::Transform* anchor = transform()->childCount() > 0 ? transform()->GetChild(0) : transform();
  Effects::PlaySpatial(this, name, volume, Effects::Range(0.7f, 1.2f), anchor, 500);
}

// Only renderers are switched off, so the object stays active for its sounds and delayed calls.
// Fracture and effect are left alone because they appear next.
void Activable::HideMesh() {
  sc::Transform* fx = fxExplosion ? fxExplosion->transform() : nullptr;
  for (sc::MeshRenderer* r : GetComponentsInChildren<sc::MeshRenderer>(true)) {
    sc::Transform* t = r->transform();
    if (IsUnder(t, fracture.get()) || IsUnder(t, fx)) continue;
    r->SetEnabled(false);
  }
}

void Activable::BoxActivation() {
  HideMesh();
  if (auto* box = GetComponent<sc::BoxCollider>()) box->SetEnabled(false);
  if (fxExplosion) {
    Map* map = CurrentMap();
    // Moved out to the map with its world pose kept, the effect no longer depends on the box
    // during its last 2 seconds.
    fxExplosion->transform()->SetParent(map ? map->transform() : nullptr, true);
    fxExplosion->SetActive(true);
    fxExplosion->transform()->SetRotation(_baseRot);
  }
  FracturationExplode(fracture.get());
  if (rb()) rb()->isKinematic = true;
  if (fxExplosion) sc::Destroy(fxExplosion.get(), 2.0f);
}

void Activable::GainCoin() {
  if (PLAYER) PLAYER->ManageCoins(CoinsForDifficulty());
}

void Activable::FracturationExplode(sc::Transform* fractureParent) {
  if (CAM) CAM->CamShake(0.5f, 0.5f);
  if (!fractureParent) return;
  fractureParent->gameObject()->SetActive(true);
  // Read once: pieces are destroyed only when their 2 s shrink ends. With no pieces the loop is
  // skipped, so the division by n is never reached.
  const int n = fractureParent->childCount();
  const sc::Vec3 centre = transform()->position();
  for (int i = 0; i < n; ++i) {
    sc::Transform* piece = fractureParent->GetChild(i);
    // Spreads the pieces evenly on a circle of radius 10: with 4 pieces, number 1 gets a quarter
    // turn and lands at centre.x, centre.z + 10, at world height 0.
    float theta = 2 * kPi / float(n) * float(i);
    sc::Vec3 euler(float(sc::Random::Range(0, 360)), float(sc::Random::Range(0, 360)), float(sc::Random::Range(0, 360)));
    sc::Tweens::Rotate(piece, euler, 0.75f);
    sc::Vec3 to(centre.x + 10 * std::cos(theta), 0, centre.z + 10 * std::sin(theta));
    sc::Tweens::Jump(piece, to, 5, 1, 0.75f).SetEase(sc::Ease::InQuad);
    sc::Tweens::Scale(piece, 0.01f, 2.0f).SetEase(sc::Ease::InQuad).OnComplete([piece] { sc::Destroy(piece->gameObject()); });
  }
}

}  // namespace Oxvale
