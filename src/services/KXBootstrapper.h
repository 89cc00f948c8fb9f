#pragma once
// KXBootstrapper: creates the persistent service root before the first scene is loaded.
namespace Oxvale::Brisklib {

class KXBootstrapper {
 public:
  // Instantiates the template "KXManager" and keeps it across scene loads. Returns quietly,
  // with an error line, when the template is missing.
  static void ExecuteKXManager();
};

}  // namespace Oxvale::Brisklib
