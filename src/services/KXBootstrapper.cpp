/*
 * Loads the service root template, instantiates it and marks the copy persistent only if it is
 * still alive; a missing template leaves the game without services.
 */
#include "services/KXBootstrapper.h"

#include "engine/core/Core.h"
#include "engine/data/Resources.h"

namespace Oxvale::Brisklib {

void KXBootstrapper::ExecuteKXManager() {
  sc::GameObject* tmpl = sc::Resources::LoadTemplate("KXManager");
  if (!tmpl) {
    sc::Log::Error("[Brisklib] KXBootstrapper : the template KXManager is missing; no services");
    return;
  }
  sc::GameObject* root = sc::Instantiate(tmpl);
  if (root && root->alive()) sc::DontDestroyOnLoad(root);
}

}  // namespace Oxvale::Brisklib
