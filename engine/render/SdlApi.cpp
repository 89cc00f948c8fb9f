// Loads SDL2 on demand (see SdlApi.h). The names here are SDL's own, not the table's macros.
#define SC_SDL_NO_NAME_MACROS
#include "engine/render/SdlApi.h"

#include <dlfcn.h>

namespace sc::sdl {

Api g_api;

namespace {
bool g_loaded = false;
}

bool Loaded() { return g_loaded; }

bool Load(std::string& why) {
  if (g_loaded) return true;
  static void* lib = nullptr;
  if (!lib) lib = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    why = e ? e : "libSDL2-2.0.so.0 not found";
    return false;
  }
  Api api;
#define SC_SDL_LOAD(name)                                                     \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, #name));        \
  if (!api.name) {                                                            \
    why = "libSDL2-2.0.so.0 has no " #name;                                   \
    return false;                                                             \
  }
  SC_SDL_FUNCTIONS(SC_SDL_LOAD)
#undef SC_SDL_LOAD
  g_api = api;
  g_loaded = true;
  return true;
}

}  // namespace sc::sdl
