#pragma once
// SceneManager: scenes are content files "Scenes/<name>". LoadScene asks for a load that happens
// at the end of the frame: the objects of the old scene (all but DontDestroyOnLoad ones) are
// destroyed, the new ones are built and woken, and onSceneLoaded is raised.
#include <string>

#include "engine/core/Event.h"

namespace sc {

class SceneManager {
 public:
  static void LoadScene(const std::string& name);
  // Builds the scene now (program start, tests). False when the file is missing or broken.
  static bool LoadSceneNow(const std::string& name);
  static const std::string& activeScene();
  static bool HasPendingLoad();
  // The engine calls this at the end of each frame.
  static void ProcessPending();
  static Event<const std::string&>& onSceneLoaded();
};

}  // namespace sc
