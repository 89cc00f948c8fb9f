// Templates from untrusted JSON: built, copied into the world (every Awake runs), destroyed.
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"
#include "fuzz/FuzzTarget.h"

SC_FUZZ_TARGET(template) {
  sc::Engine& engine = sc::fuzz::SharedEngine();
  sc::Json j = sc::Json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  int errors = 0;
  sc::GameObject* tmpl = sc::TemplateLoader::BuildTree(j, "Fuzz/Template.json", &errors);
  if (!tmpl) return 0;
  sc::World& w = engine.world();
  sc::GameObject* copy = w.Instantiate(tmpl);
  if (copy) w.DestroyImmediate(copy);
  w.DestroyImmediate(tmpl);
  return 0;
}
