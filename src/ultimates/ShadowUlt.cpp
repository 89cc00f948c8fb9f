/*
 * Plays one kill as callbacks on this component, timed from PopShadow: the pool opens at 1 s, the
 * ninja rises from 1.5 s to 2.5 s and punches, the enemy dies at 3.75 s, and sinking begins at
 * 4.25 s. The enemy is held by reference and tested at each use, so the show runs to its end even
 * if the enemy goes early.
 */
#include "ultimates/ShadowUlt.h"

#include <string>

#include "enemies/Enemy.h"
#include "engine/animation/Animator.h"
#include "engine/tween/Tween.h"
#include "services/KXManager.h"
#include "services/SoundManager.h"
#include "enemies/EnemyBarrel.h"

namespace Oxvale {

SC_REGISTER(ShadowUlt, KXBehaviour) {
  t.Field("shadowObj", &ShadowUlt::shadowObj);
  t.Field("ninja", &ShadowUlt::ninja);
  t.Field("enemy", &ShadowUlt::enemy);
}

namespace {
void Play(const std::string& sound, float volume, float pitch) {
  if (KXBehaviour::KXMANAGER && KXBehaviour::KXMANAGER->soundManager)
    KXBehaviour::KXMANAGER->soundManager->PlayEffect(sound, volume, pitch, "", 0.03f);
}
}  // namespace

void ShadowUlt::PopShadow(Enemy* e) {
  enemy = sc::Ref<Enemy>(e);
  if (!shadowObj || !ninja) sc::Log::Warning(sc::Str("ShadowUlt '", gameObject()->name(), "': shadowObj or ninja is not set"));
  InvokeCallback(1.0f, [this] {
    if (shadowObj) sc::Tweens::Scale(shadowObj.get(), 20.5f, 0.5f).SetLink(this);
  });
  InvokeCallback(1.5f, [this] {
    if (!ninja) return;
    sc::Transform* n = ninja.get();
    sc::Ref<Enemy> target = enemy;
    // The look-at point takes the ninja's own height, so it turns towards the enemy without
    // tilting while it rises.
    sc::Tweens::LocalMoveY(n, 0.35f, 1.0f).SetLink(this).OnUpdate([n, target] {
      if (!target) return;
      const sc::Vec3 at = target->transform()->position();
      n->LookAt({at.x, n->position().y, at.z});
    });
  });
  InvokeCallback(2.5f, [this] {
    if (ninja)
      if (auto* anim = ninja->gameObject()->GetComponent<sc::Animator>()) anim->SetTrigger("Punch");
    // Crush has to precede the Die call below, so that a barrel enemy knows of it at its death.
    EnemyBarrel::Crush(enemy.get());
    InvokeCallback(1.25f, [this] {
      if (Enemy* e = enemy.get()) {
        const sc::Vec3 from = ninja ? ninja->position() : transform()->position();
        // The offset is not normalised: at 5 units apart the vector is 25000 long.
        e->Die((e->transform()->position() - from) * 5000.0f);
      }
      Play("GamePunch" + std::to_string(sc::Random::Range(1, 6)), 1, sc::Random::Range(0.7f, 1.2f));
      Play("DarkExplosion", 1, sc::Random::Range(0.4f, 0.8f));
      InvokeCallback(0.5f, [this] {
        sc::Sequence seq = sc::Tweens::NewSequence(this);
        seq.SetLink(this);
        if (ninja) seq.Append(sc::Tweens::LocalMoveY(ninja.get(), -8.0f, 0.5f));
        if (shadowObj) seq.Append(sc::Tweens::Scale(shadowObj.get(), 0.1f, 0.5f));
        seq.OnComplete([go = sc::Ref<sc::GameObject>(gameObject())] {
          if (go) sc::Destroy(go.get());
        });
      });
    });
  });
}

}  // namespace Oxvale
