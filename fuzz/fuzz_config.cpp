// Configuration and catalogue files from untrusted bytes: the first byte picks which file the
// rest replaces (in a content folder searched before the repository's), then its loader runs.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/animation/AnimationClip.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"
#include "engine/platform/StandInSettings.h"
#include "fuzz/FuzzTarget.h"
#include "services/I18nManager.h"
#include "services/KXConfig.h"

SC_FUZZ_TARGET(config) {
  namespace fs = std::filesystem;
  sc::Engine& engine = sc::fuzz::SharedEngine();
  if (size < 1) return 0;
  // The process id keeps fuzzers running side by side out of each other's folder.
  static const fs::path root = fs::temp_directory_path() / ("sealcast-fuzz-content-" + std::to_string(getpid()));
  static const char* files[] = {"KXConfigData.json", "Settings/StandIns.json", "Settings/Layers.json", "I18n/EN.json",
                                "Fuzz/Clip.clip",    "Fuzz/Anim.controller"};
  // The 6 must equal the number of files and of cases below; a first byte of 8 picks index 2, the
  // layers file.
  const int which = data[0] % 6;
  // Without this the file of an earlier input would stay and still hide the repository's.
  fs::remove_all(root);
  fs::create_directories((root / files[which]).parent_path());
  {
    // The inner scope closes the stream, so the bytes are on disk before a loader opens the file.
    std::ofstream out(root / files[which], std::ios::binary);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const auto roots = sc::Resources::Roots();
  std::vector<fs::path> withFuzz{root};
  withFuzz.insert(withFuzz.end(), roots.begin(), roots.end());
  // Drops what earlier inputs loaded, before the roots change.
  sc::Resources::UnloadAll();
  sc::Resources::SetRoots(withFuzz);
  switch (which) {
    case 0: {
      if (auto* c = Oxvale::Brisklib::KXConfig::Create()) (void)c->deviceKey();
      break;
    }
    case 1: (void)sc::StandInSettings::Load(); break;
    case 2: sc::Layers::LoadFromContent(); break;
    case 3: {
      sc::GameObject* go = engine.world().CreateGameObject("FuzzI18n");
      auto* m = go->AddComponent<Oxvale::Brisklib::I18nResourcesManager>();
      (void)m->GetString("Play", "EN");
      // The world is shared by all inputs, so the object must not outlive this one.
      engine.world().DestroyImmediate(go);
      break;
    }
    case 4: (void)sc::Resources::Load<sc::AnimationClip>("Fuzz/Clip"); break;
    case 5: (void)sc::Resources::Load<sc::AnimatorController>("Fuzz/Anim"); break;
  }
  sc::Resources::UnloadAll();
  sc::Resources::SetRoots(roots);
  // Done after the roots are back, because case 2 loaded the layers from the input.
  sc::Layers::LoadFromContent();
  return 0;
}
