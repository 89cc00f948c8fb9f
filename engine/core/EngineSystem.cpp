/*
 * Keeps the system factories in a list built on first use, so registrations made by static
 * initialisers work in whatever order they run.
 */
#include "engine/core/EngineSystem.h"

namespace sc {
namespace {
std::vector<std::pair<std::string, SystemRegistry::Factory>>& Reg() {
  static std::vector<std::pair<std::string, SystemRegistry::Factory>> r;
  return r;
}
}  // namespace
void SystemRegistry::Register(const std::string& name, Factory f) { Reg().emplace_back(name, std::move(f)); }
std::vector<std::pair<std::string, SystemRegistry::Factory>> SystemRegistry::All() { return Reg(); }
}  // namespace sc
