/*
 * Maps effect names to templates and spawns copies on request, loading the authored table when no
 * live one exists. Awake claims the shared instance and fills the map, which Get and Instantiate
 * then read. FxLifetime is separate: it moves, shrinks and removes a single effect object.
 */
#include "enemies/FxDictionnary.h"

#include "engine/data/Resources.h"

#include <algorithm>
#include <unordered_set>

namespace Oxvale {

sc::Ref<FxDictionnary> FxDictionnary::instance;
const char* const FxDictionnary::kTemplatePath = "Effects/FxDictionnary";

SC_REGISTER(FxDictionnary, KXBehaviour) { t.Field("_fxArray", &FxDictionnary::_fxArray); }
SC_REGISTER(FxLifetime, KXBehaviour) {
  t.Field("lifetime", &FxLifetime::lifetime);
  t.Field("spinSpeed", &FxLifetime::spinSpeed);
  t.Field("driftSpeed", &FxLifetime::driftSpeed);
  t.Field("shrinkFraction", &FxLifetime::shrinkFraction);
}

namespace {
// One line per missing name, so an effect spawned every frame does not flood the log.
void ReportOnce(const std::string& what) {
  static std::unordered_set<std::string> reported;
  // insert reports true only for a text not seen before, so a repeat stays silent for the rest of
  // the run.
  if (reported.insert(what).second) sc::Log::Warning(what);
}
}  // namespace

void FxDictionnary::Awake() {
  KXBehaviour::Awake();
  if (instance && instance.get() != this) {
    sc::Destroy(gameObject());
    // Leaves before filling, so the table in use stays untouched.
    return;
  }
  instance = sc::Ref<FxDictionnary>(this);
  FillDictionnary();
}

void FxDictionnary::FillDictionnary() {
  _fxs.clear();
  for (auto& fx : _fxArray) {
    if (!fx) {
      sc::Log::Warning(sc::Str("FxDictionnary '", gameObject()->name(), "': an empty entry in _fxArray"));
      continue;
    }
    // The key is the template object's own name, so renaming a template changes what callers must
    // ask for.
    const std::string& name = fx->name();
    if (_fxs.count(name)) sc::Log::Warning(sc::Str("FxDictionnary: template name '", name, "' is listed twice; the first is kept"));
    else _fxs.emplace(name, fx);
  }
}

sc::GameObject* FxDictionnary::Get(const std::string& name) {
  if (!instance) {
    // A scene without its table still shows effects: the authored table is brought in once.
    ReportOnce("FxDictionnary: no effect table in the scene; loading \"" + std::string(kTemplatePath) + "\"");
    if (sc::GameObject* tmpl = sc::Resources::LoadTemplate(kTemplatePath)) sc::Instantiate(tmpl);
    // The new copy sets instance in its Awake, so a still empty instance means that loading
    // failed.
    if (!instance) {
      ReportOnce("FxDictionnary: no effect table (asked for '" + name + "')");
      return nullptr;
    }
  }
  auto it = instance->_fxs.find(name);
  if (it == instance->_fxs.end() || !it->second) {
    ReportOnce("FxDictionnary: no effect template named '" + name + "'");
    return nullptr;
  }
  return it->second.get();
}

sc::GameObject* FxDictionnary::Instantiate(const std::string& name, const sc::Vec3& position, const sc::Quat& rotation,
                                           sc::Transform* parent) {
  sc::GameObject* tmpl = Get(name);
  if (!tmpl) return nullptr;
  return sc::Instantiate(tmpl, position, rotation, parent);
}

void FxLifetime::Start() {
  // Taken at the start so that a scale given by the spawner is kept.
  _baseScale = transform()->localScale();
  if (lifetime > 0) sc::Destroy(gameObject(), lifetime);
}

void FxLifetime::Update() {
  float dt = sc::Time::deltaTime();
  _age += dt;
  if (spinSpeed != sc::Vec3(0)) transform()->Rotate(spinSpeed * dt);
  if (driftSpeed != sc::Vec3(0)) transform()->SetPosition(transform()->position() + driftSpeed * dt);
  if (lifetime > 0 && shrinkFraction > 0) {
    float start = lifetime * (1 - std::clamp(shrinkFraction, 0.0f, 1.0f));
    if (_age > start) {
      // With a lifetime of 2 and a fraction of 0.25, shrinking starts at 1.5, and at age 1.75 the
      // scale is half. It multiplies the starting scale, not the current one, so the shrink does
      // not compound.
      float k = std::clamp(1 - (_age - start) / (lifetime - start), 0.0f, 1.0f);
      transform()->SetLocalScale(_baseScale * k);
    }
  }
}

}  // namespace Oxvale
