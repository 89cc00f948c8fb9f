/*
 * Flies an enemy from its starting place to finalPos, then hands it back to its navigation agent.
 * Activation leads through CallFly, StartFly, Fly and EndFly, spaced by timeBeforeFly, half a
 * second and flyTime. The glide does not begin once the enemy is dead or bubbled, and death during
 * it cancels the tweens.
 */
#include "enemies/Delta.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Map.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(Delta, KXBehaviour) {
  t.Field("finalPos", &Delta::finalPos);
  t.Field("timeBeforeFly", &Delta::timeBeforeFly);
  t.Field("flyTime", &Delta::flyTime);
  t.Field("delta", &Delta::delta);
}

void Delta::Start() {
  Map* map = GAME ? GAME->map.get() : nullptr;
  // The landing point stays where it was authored while the enemy moves.
  if (finalPos) finalPos->SetParent(map ? map->transform() : nullptr, true);
  else sc::Log::Warning(sc::Str("Delta '", gameObject()->name(), "': no finalPos; it will not glide"));
  _enemy = sc::Ref<Enemy>(GetComponent<Enemy>());
  if (!_enemy) {
    sc::Log::Warning(sc::Str("Delta '", gameObject()->name(), "': no Enemy on the object"));
    return;
  }
  // An enabled agent would steer the transform against the tweens; EndFly turns it on again.
  if (sc::NavMeshAgent* a = _enemy->agent()) a->SetEnabled(false);
  _enemy->OnActivation.Subscribe(this, [this] { CallFly(); });
  _enemy->OnHit.Subscribe(this, [this] { AnimFly(); });
  _enemy->OnFall.Subscribe(this, [this] { AnimFly(); });
  // A body that dies in the air falls instead of flying on as a ragdoll.
  _enemy->OnDie.Subscribe(this, [this] {
    sc::Tweens::Kill(transform());
    _gliding = false;
  });
}

void Delta::CallFly() {
  if (sc::Animator* an = _enemy->animator()) an->SetBool("Walk", false);
  InvokeCallback(timeBeforeFly, [this] { StartFly(); });
}

void Delta::AnimFly() {
  sc::Animator* an = _enemy ? _enemy->animator() : nullptr;
  // Walk stays false until the landing, so a hit or fall in the air restores the glide pose, while
  // one after EndFly changes nothing.
  if (an && !an->GetBool("Walk")) an->SetBool("Delta", true);
}

void Delta::StartFly() {
  if (!_enemy || _enemy->_onceDead) return;
  AnimFly();
  // Carried by the glider: gravity would fight the flight path.
  if (sc::Rigidbody* b = _enemy->rb(); b && !_enemy->_bubbled) {
    b->useGravity = false;
    b->SetVelocity(sc::Vec3(0));
  }
  sc::Tweens::Move(transform(), transform()->position() + sc::Vec3(0, 2, 0), 0.5f).SetLink(this);
  // The delay equals the rise, so the glide starts from the full 2 units up.
  InvokeCallback(0.5f, [this] { Fly(); });
}

void Delta::Fly() {
  if (!_enemy || _enemy->_bubbled || _enemy->_onceDead || !finalPos) return;
  _gliding = true;
  // The landing point is read once, and the speed is constant: 30 units in 10 s is 3 per second.
  sc::Tweens::Move(transform(), finalPos->position(), flyTime).SetEase(sc::Ease::Linear).SetLink(this).OnComplete([this] {
    EndFly();
  });
}

void Delta::EndFly() {
  _gliding = false;
  _landed = true;
  sc::Animator* an = _enemy->animator();
  if (an) an->SetBool("Delta", false);
  if (delta) delta->SetActive(false);
  if (an) an->SetBool("Walk", true);
  if (sc::Rigidbody* b = _enemy->rb()) {
    b->useGravity = true;
    b->SetVelocity(sc::Vec3(0));
  }
  if (sc::NavMeshAgent* a = _enemy->agent()) {
    // Must come before SetDestination, which needs an enabled agent.
    a->SetEnabled(true);
    if (KXBehaviour::PLAYER)
      if (Character* c = PLAYER->Character()) a->SetDestination(c->transform()->position());
  }
}

}  // namespace Oxvale
