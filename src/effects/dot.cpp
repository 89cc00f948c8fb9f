#include "effects/dot.h"

#include "enemies/Enemy.h"

namespace Oxvale {

SC_REGISTER(dot, KXBehaviour) {
  t.Field("fxDot", &dot::fxDot);
  t.Field("dotDamages", &dot::dotDamages);
  t.Field("dotTimes", &dot::dotTimes);
  t.Field("dotCouldown", &dot::dotCouldown);
  t.Field("enemy", &dot::enemy);
  t.Method("Activation", &dot::Activation);
}

void dot::Start() {
  sc::Destroy(gameObject(), 7.5f);
  if (!Burning()) {
    Stop();
    return;
  }
  // The burn ends with its enemy's life: a corpse is not burnt on.
  enemy->OnDie.Subscribe(this, [this] { Stop(); });
  InvokeCallback(dotCouldown, [this] { Activation(); });
}

void dot::OnDestroyNotQuitting() {
  if (enemy) enemy->OnDie.UnsubscribeAll(this);
}

bool dot::Burning() const { return enemy && !enemy->_onceDead && !enemy->_bubbled && enemy->_activated(); }

void dot::Stop() {
  StopAllCoroutines();
  sc::Destroy(gameObject());
}

void dot::Activation() {
  dotTimes -= 1;
  // A bubbled enemy or one stopped by the end of the level is left alone from now on.
  if (!Burning()) {
    Stop();
    return;
  }
  if (fxDot) sc::World::Current().Instantiate(fxDot.get(), enemy->transform());
  if (enemy->hp > 0) enemy->TakeDamage(dotDamages, sc::Vec3(0));
  if (dotTimes > 0 && Burning()) InvokeCallback(dotCouldown, [this] { Activation(); });
}

dot* dot::Attach(const sc::GameObject* tmpl, Enemy* e) {
  if (!tmpl || !e) return nullptr;
  sc::GameObject* go = sc::World::Current().Instantiate(tmpl, e->transform());
  dot* d = go ? go->GetComponent<dot>() : nullptr;
  if (!d) {
    sc::Log::Warning("burn template " + tmpl->name() + " has no dot component");
    return nullptr;
  }
  d->enemy = sc::Ref<Enemy>(e);
  return d;
}

}  // namespace Oxvale
