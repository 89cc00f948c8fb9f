// Loads OpenAL on demand (see AlApi.h). The names here are OpenAL's own, not the table's macros.
#define SC_AL_NO_NAME_MACROS
#include "engine/audio/AlApi.h"

#include "engine/core/SharedLibrary.h"

namespace sc::al {

Api g_api;

bool Load(std::string& why) {
  static bool loaded = false;
  if (loaded) return true;
  constexpr const char* kLib = "libopenal.so.1";
  void* lib = shlib::Open(kLib, why);
  if (!lib) return false;
  Api api;
#define SC_AL_LOAD(name) \
  if (!shlib::Find(lib, kLib, #name, api.name, why)) return false;
  SC_AL_FUNCTIONS(SC_AL_LOAD)
#undef SC_AL_LOAD
  g_api = api;
  loaded = true;
  return true;
}

}  // namespace sc::al
