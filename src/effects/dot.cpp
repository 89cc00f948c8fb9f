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
  InvokeCallback(dotCouldown, [this] { Activation(); });
  sc::Ref<sc::GameObject> self(gameObject());
  InvokeCallback(7.5f, [self] {
    if (self) sc::Destroy(self.get());
  });
}

void dot::Activation() {
  dotTimes -= 1;
  if (enemy) {
    // The flame shows even on a dead enemy's body; only a living one is hurt.
    if (fxDot) sc::World::Current().Instantiate(fxDot.get(), enemy->transform());
    if (enemy->hp > 0) enemy->TakeDamage(dotDamages, sc::Vec3(0));
  }
  if (dotTimes > 0) InvokeCallback(dotCouldown, [this] { Activation(); });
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
