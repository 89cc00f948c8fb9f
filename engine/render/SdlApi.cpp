// Loads SDL2 on demand (see SdlApi.h). The names here are SDL's own, not the table's macros.
#define SC_SDL_NO_NAME_MACROS
#include "engine/render/SdlApi.h"

#include "engine/core/SharedLibrary.h"

namespace sc::sdl {

Api g_api;

namespace {
bool g_loaded = false;
}

bool Loaded() { return g_loaded; }

bool Load(std::string& why) {
  if (g_loaded) return true;
  constexpr const char* kLib = "libSDL2-2.0.so.0";
  void* lib = shlib::Open(kLib, why);
  if (!lib) return false;
  Api api;
#define SC_SDL_LOAD(name) \
  if (!shlib::Find(lib, kLib, #name, api.name, why)) return false;
  SC_SDL_FUNCTIONS(SC_SDL_LOAD)
#undef SC_SDL_LOAD
  g_api = api;
  g_loaded = true;
  return true;
}

}  // namespace sc::sdl
