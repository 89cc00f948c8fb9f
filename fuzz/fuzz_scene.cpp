// Scenes and maps from untrusted JSON: a document with "objects" is a scene, anything else a
// map-like template placed in the scene; both are woken and run for a few frames, then removed.
#include "engine/core/World.h"
#include "engine/data/TemplateLoader.h"
#include "fuzz/FuzzTarget.h"

SC_FUZZ_TARGET(scene) {
  sc::Engine& engine = sc::fuzz::SharedEngine();
  sc::Json j = sc::Json::parse(data, data + size, nullptr, false);
  if (j.is_discarded()) return 0;
  sc::World& w = engine.world();
  int errors = 0;
  if (j.is_object() && j.contains("objects")) {
    for (sc::GameObject* r : sc::TemplateLoader::BuildScene(j, "Scenes/Fuzz.json", &errors)) w.Awaken(r);
  } else if (sc::GameObject* tmpl = sc::TemplateLoader::BuildTree(j, "Maps/Fuzz.json", &errors)) {
    w.Instantiate(tmpl);
    w.DestroyImmediate(tmpl);
  }
  for (int i = 0; i < 3; ++i) engine.RunFrame(sc::Engine::kHeadlessFrame);
  w.DestroySceneObjects();
  engine.RunFrame(sc::Engine::kHeadlessFrame);
  return 0;
}
