/*
 * Runs a wave in two stages: Awake only plays the sound and sets the damage, and nothing moves
 * until Launch finds the components, starts the lifetime and gives the first impulse. From then on
 * FixedUpdate keeps pushing and Splashes drops an effect every half second until the object goes.
 * Tsunami reuses all of this and replaces just the damage and the filter through virtual methods.
 */
#include "effects/WaterWave.h"

#include "effects/EffectConventions.h"
#include "enemies/Enemy.h"
#include "engine/tween/Tween.h"

namespace Oxvale {

SC_REGISTER(WaterWave, KXBehaviour) {
  t.Field("damages", &WaterWave::damages);
  t.Field("force", &WaterWave::force);
  t.Field("pushForce", &WaterWave::pushForce);
  t.Field("upForce", &WaterWave::upForce);
  t.Field("fxImpact", &WaterWave::fxImpact);
  t.Field("lifeTime", &WaterWave::lifeTime);
  t.Field("followEffect", &WaterWave::followEffect);
  t.Field("target", &WaterWave::target);
  t.Field("fxSplash", &WaterWave::fxSplash);
  t.Method("Launch", &WaterWave::Launch);
  t.Method("End", &WaterWave::End);
}

// Adds no fields or methods of its own; the registered ones come from WaterWave.
SC_REGISTER(Tsunami, WaterWave) {}

void WaterWave::Awake() {
  KXBehaviour::Awake();
  Effects::PlaySpatial(this, "Watercanon", 0.75f, 1, transform(), 50);
  // Virtual call: a Tsunami runs its own version here, which also resizes it before launch.
  SetDamages();
}

void WaterWave::SetDamages() { damages = Effects::UpgradeInt(damages, Effects::UpgradeLevel("Wave")); }

unsigned WaterWave::Spared() const { return Effects::kSkipSoldier; }

// A second call does nothing, so there is one timer, one impulse and one splash loop. The lifetime
// counts from here, and a wave not yet launched does not expire.
void WaterWave::Launch() {
  using namespace Effects;
  if (_launch) return;
  _coll = sc::Ref<sc::Collider>(GetComponent<sc::Collider>());
  _rb = sc::Ref<sc::Rigidbody>(GetComponent<sc::Rigidbody>());
  InvokeCallback(lifeTime, [this] { End(); });
  _launch = true;
  CamShake(Shake::Light);
  PlaySpatial(this, "WaterWaveTouch", 1, 1, transform(), 50);
  if (_rb) _rb->AddForce(CharacterForward() * float(force), sc::ForceMode::Impulse);
  StartCoroutine(Splashes());
}

sc::Task WaterWave::Splashes() {
  for (;;) {
    co_await sc::WaitForSeconds(0.5f);
    if (fxSplash)
      if (sc::GameObject* fx = Effects::SpawnUnderMap(fxSplash.get(), transform()->position(), sc::Quat(1, 0, 0, 0)))
        fx->transform()->SetLocalEulerAngles(sc::Vec3(-90, 0, 0));
  }
}

void WaterWave::FixedUpdate() {
  if (_launch && _rb) _rb->AddForce(Effects::CharacterForward() * float(force));
}

void WaterWave::OnTriggerEnter(sc::Collider& other) {
  using namespace Effects;
  Enemy* e = FilteredEnemy(&other, Spared());
  if (!e) return;
  CamShake(Shake::Light);
  const sc::Vec3 push = transform()->forward() * float(pushForce);
  e->TakeDamage(float(damages), push);
  if (fxImpact) SpawnUnderMap(fxImpact.get(), e->transform()->position() + sc::Vec3(0, 0.5f, 0), fxImpact->transform()->rotation());
  // The same push passed to TakeDamage also goes straight to the enemy's rigidbody, if it has one.
  if (e->rb()) e->rb()->AddForce(push);
}

void WaterWave::End() {
  if (_ending) return;
  _ending = true;
  Effects::ShrinkAndDestroy(this);
}

// The tsunami's levels are bought on its own card, so it reads its own key.
void Tsunami::SetDamages() {
  const int level = Effects::UpgradeLevel("Tsunami");
  // Levels 0 and 1 keep the template's size. Above that, each level adds a quarter of the width: a
  // width of 2 becomes 3 at level 2 and 3.5 at level 3. Height is set to the new width, depth
  // stays, and the wave is lowered by that same amount.
  if (level >= 2) {
    const sc::Vec3 s = transform()->localScale();
    const float grown = s.x + float(level) * 0.5f * (s.x * 0.5f);
    transform()->SetLocalScale(sc::Vec3(grown, grown, s.z));
    transform()->SetPosition(transform()->position() - sc::Vec3(0, grown, 0));
  }
  damages = Effects::UpgradeInt(damages, level);
}

unsigned Tsunami::Spared() const { return Effects::kSkipSoldier | Effects::kSkipProps; }

}  // namespace Oxvale
