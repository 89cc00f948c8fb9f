// navbake: bakes the navigation mesh of every map (content/Maps/*.json) into
// <generated>/Navigation/<Map>.navmesh, so a map loads its mesh instead of running Recast.
// A file already made from the same geometry and settings is left as it is.
//
//   navbake --content DIR --generated DIR [--data-dir DIR]
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/app/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/navigation/NavMesh.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  sc::EngineConfig c;
  c.headless = true;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--content") c.contentDir = argv[i + 1];
    else if (a == "--generated") c.generatedDir = argv[i + 1];
    else if (a == "--data-dir") c.dataDir = argv[i + 1];
    else {
      std::fprintf(stderr, "navbake: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (c.contentDir.empty() || c.generatedDir.empty()) {
    std::fprintf(stderr, "usage: navbake --content DIR --generated DIR [--data-dir DIR]\n");
    return 2;
  }
  if (c.dataDir.empty()) c.dataDir = fs::temp_directory_path() / "sealcast-navbake";
  sc::Log::SetConsoleLevel(sc::LogLevel::Error);
  sc::Engine engine(c);
  engine.Init();
  const fs::path outDir = c.generatedDir / sc::NavMeshSurface::kBakedFolder;
  int baked = 0, kept = 0, failed = 0;
  for (const std::string& path : sc::Resources::List("Maps", {".json"})) {
    sc::GameObject* tmpl = sc::Resources::LoadTemplate(path);
    if (!tmpl) {
      std::fprintf(stderr, "navbake: %s does not load\n", path.c_str());
      ++failed;
      continue;
    }
    auto* surface = tmpl->GetComponent<sc::NavMeshSurface>();
    if (!surface || !surface->useBaked) continue;
    // The map stands where the game puts it, with what its own Awake builds.
    sc::GameObject* map = sc::Instantiate(tmpl);
    surface = map ? map->GetComponent<sc::NavMeshSurface>() : nullptr;
    if (!surface) {
      ++failed;
      continue;
    }
    const fs::path file = outDir / (map->name() + sc::NavMeshSurface::kBakedExtension);
    const uint64_t key = sc::NavMesh::SourceKey(surface->settings(), surface->layerMask);
    if (key && sc::NavMesh::BakedKey(file) == key) {
      ++kept;
    } else if (sc::NavMesh::WriteBaked(file, surface->settings(), surface->layerMask)) {
      ++baked;
    } else {
      std::fprintf(stderr, "navbake: %s has no navigation mesh\n", path.c_str());
      ++failed;
    }
    sc::World::Current().DestroyImmediate(map);
  }
  engine.Shutdown();
  std::printf("navbake: %d baked, %d up to date, %d failed\n", baked, kept, failed);
  return failed ? 1 : 0;
}
