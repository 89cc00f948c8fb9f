/*
 * Loads each .json file under the resource roots, building scenes and loading templates, and
 * returns how many log messages of warning level or above came up meanwhile. Problems are counted
 * through a temporary log sink, so one file can add several.
 */
#include "engine/app/ContentCheck.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"

namespace sc {

namespace fs = std::filesystem;

int CheckContent() {
  int problems = 0;
  int files = 0;
  const bool deferred = Resources::DeferDecoding();
  Resources::SetDeferDecoding(false);  // a damaged image or sound body is a problem too
  // The sink refers to the local counter, so it must be removed before this function returns.
  int sink = Log::AddSink([&](LogLevel l, const std::string&) {
    if (l >= LogLevel::Warning) ++problems;
  });
  for (auto& root : Resources::Roots()) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (auto& e : fs::recursive_directory_iterator(root, ec)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      // Resource paths have no root and no extension: <root>/Scenes/Home.json becomes
      // "Scenes/Home".
      std::string rel = fs::relative(e.path(), root).replace_extension("").generic_string();
      ++files;
      const Json* j = Resources::LoadJson(rel);
      if (!j) continue;
      if (rel.rfind("Scenes/", 0) == 0) {
        auto roots = TemplateLoader::BuildScene(*j, rel + ".json");
        // Destroyed at once so that no scene's objects are still in the world when the next is
        // built.
        for (GameObject* r : roots) World::Current().DestroyImmediate(r);
      } else if (j->is_object() && (j->contains("components") || j->contains("children") || j->contains("template"))) {
        Resources::LoadTemplate(rel);
      }
    }
  }
  Log::RemoveSink(sink);
  Resources::SetDeferDecoding(deferred);
  Log::Info(Str("content check: ", files, " files, ", problems, " problems"));
  return problems;
}

}  // namespace sc
