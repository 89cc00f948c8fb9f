// Loads OpenAL on demand (see AlApi.h). The names here are OpenAL's own, not the table's macros.
#define SC_AL_NO_NAME_MACROS
#include "engine/audio/AlApi.h"

#include <dlfcn.h>

namespace sc::al {

Api g_api;

bool Load(std::string& why) {
  static bool loaded = false;
  if (loaded) return true;
  static void* lib = nullptr;
  if (!lib) lib = dlopen("libopenal.so.1", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    why = e ? e : "libopenal.so.1 not found";
    return false;
  }
  Api api;
#define SC_AL_LOAD(name)                                               \
  api.name = reinterpret_cast<decltype(api.name)>(dlsym(lib, #name)); \
  if (!api.name) {                                                     \
    why = "libopenal.so.1 has no " #name;                              \
    return false;                                                      \
  }
  SC_AL_FUNCTIONS(SC_AL_LOAD)
#undef SC_AL_LOAD
  g_api = api;
  loaded = true;
  return true;
}

}  // namespace sc::al
