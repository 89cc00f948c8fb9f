#pragma once
// FxDictionnary: the table of named visual effect templates (coin bursts, stars, smoke...) that
// enemies, spells and menus spawn by name. The first live table is the one everybody uses; a
// second one removes itself.
#include <string>
#include <unordered_map>
#include <vector>

#include "core/KXBehaviour.h"

namespace Oxvale {

class FxDictionnary : public KXBehaviour {
  SC_OBJECT(FxDictionnary)
 public:
  static sc::Ref<FxDictionnary> instance;
  // The authored table, brought in when a scene has none.
  static const char* const kTemplatePath;

  std::vector<sc::Ref<sc::GameObject>> _fxArray;

  void Awake() override;

  // A copy of the template registered under `name`, placed at `position` with `rotation` under
  // `parent`; null (with a log line) when there is no live table or no such template.
  static sc::GameObject* Instantiate(const std::string& name, const sc::Vec3& position, const sc::Quat& rotation,
                                     sc::Transform* parent);
  // The template registered under `name`, or null.
  static sc::GameObject* Get(const std::string& name);

 private:
  void FillDictionnary();
  std::unordered_map<std::string, sc::Ref<sc::GameObject>> _fxs;
};

// FxLifetime: the motion and end of a small effect object — it spins, drifts, shrinks over the
// last part of its life and removes itself after `lifetime` seconds (0: it stays until its
// owner removes it).
class FxLifetime : public KXBehaviour {
  SC_OBJECT(FxLifetime)
 public:
  float lifetime = 1.5f;
  sc::Vec3 spinSpeed{0, 0, 0};  // local Euler degrees per second
  sc::Vec3 driftSpeed{0, 0, 0};  // world units per second
  float shrinkFraction = 0;      // last part of the life spent shrinking to nothing (0..1)

  void Start() override;
  void Update() override;

 private:
  float _age = 0;
  sc::Vec3 _baseScale{1, 1, 1};
};

}  // namespace Oxvale
