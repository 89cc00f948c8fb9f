/*
 * Drives an enemy that teleports: once the enemy is activated, a timer runs up to a random limit
 * and a jump is tried. Update counts and draws the next limit, TP_Ninja stops the enemy and
 * schedules the vanishing and the return, and SpawnFX puffs smoke at both ends. The stop taken at
 * the start must be given back with ResetMouvement, either at once when the jump is called off or
 * in the later callback.
 */
#include "enemies/Ninja.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Map.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

struct NinjaFields {
  static void Register(sc::TypeBuilder<Ninja>& t) {
    t.Field("_Enemy", &Ninja::_Enemy);
    t.Field("_SmokeFx", &Ninja::_SmokeFx);
  }
};

SC_REGISTER(Ninja, KXBehaviour) { NinjaFields::Register(t); }

namespace {
constexpr float kCloseDistance = 15;
Character* PlayerCharacter() { return KXBehaviour::PLAYER ? KXBehaviour::PLAYER->Character() : nullptr; }
}  // namespace

void Ninja::Awake() {
  KXBehaviour::Awake();
  if (!_Enemy) _Enemy = sc::Ref<Enemy>(GetComponent<Enemy>());
  if (_Enemy) _Enemy->OnActivation.Subscribe(this, [this] { RandomHideTimer(); });
  else sc::Log::Warning(sc::Str("Ninja '", gameObject()->name(), "': no enemy to drive"));
  // Kept so that the return can grow back to the original size after the shrink to 0.
  _BaseScale = transform()->localScale();
}

void Ninja::RandomHideTimer() {
  _CurrentHideTimer = 0;
  _HideTimer = sc::Random::Range(6.0f, 8.0f);
}

void Ninja::Update() {
  if (!_Enemy || !_Enemy->_activated()) return;
  // Counted in physics-step lengths per frame, whatever the frame time.
  _CurrentHideTimer += sc::Time::fixedDeltaTime();
  if (_CurrentHideTimer >= _HideTimer) {
    // The timer restarts even when the jump was refused, so the next try is a full period away.
    TP_Ninja();
    RandomHideTimer();
  }
}

void Ninja::TP_Ninja() {
  Enemy* e = _Enemy.get();
  if (!e->StopMouvement()) return;
  Character* c = PlayerCharacter();
  if (!c || glm::distance(transform()->position(), c->transform()->position()) < kCloseDistance) {
    e->ResetMouvement();
    return;
  }
  // The shrink starts at 0.3 and lasts 0.15, so it is over at about 0.45, before the 0.6 given to
  // ActionPlay below.
  InvokeCallback(0.3f, [this] {
    sc::Tweens::Scale(transform(), 0.0f, 0.15f).SetLink(this);
    SpawnFX();
  });
  e->ActionPlay(0.6f, [this] {
    if (!_Enemy) return;
    _Enemy->ResetMouvement();
    SpawnFX();
    sc::Tweens::Scale(transform(), _BaseScale, 0.15f).SetLink(this);
    sc::Vec3 step(0);
    if (Character* ch = PlayerCharacter()) {
      sc::Vec3 d = ch->transform()->position() - transform()->position();
      // Normalizing a zero-length vector would give NaN, so a character on the same spot adds no
      // step.
      if (glm::length(d) > 1e-4f) step = 4.0f * glm::normalize(d);
    }
    step += sc::Vec3(sc::Random::Range(-3.0f, 3.0f), 0, sc::Random::Range(0.0f, 1.5f));
    sc::Vec3 to = transform()->position() + step;
    transform()->SetPosition(to);
    // The agent takes up the new spot at once rather than walking back to the old one.
    if (sc::NavMeshAgent* a = _Enemy->agent(); a && a->isActiveAndEnabled()) {
      a->Warp(to);
      if (Character* ch = PlayerCharacter()) a->SetDestination(ch->transform()->position());
    }
  });
}

void Ninja::SpawnFX() {
  if (!_SmokeFx) return;
  Map* map = GAME ? GAME->map.get() : nullptr;
  sc::Vec3 at = transform()->position() + transform()->forward();
  sc::GameObject* fx = sc::Instantiate(_SmokeFx.get(), at, sc::Quat(1, 0, 0, 0), map ? map->transform() : nullptr);
  if (!fx) return;
  fx->transform()->SetPosition(fx->transform()->position() + sc::Vec3(0, 2, 0));
  fx->transform()->SetLocalScale(fx->transform()->localScale() * 3.0f);
  sc::Destroy(fx, 2.0f);
}

}  // namespace Oxvale
