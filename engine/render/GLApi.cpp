// Fetches the OpenGL functions from the current context (see GLApi.h).
#define SC_GL_NO_NAME_MACROS
#define SC_SDL_NO_NAME_MACROS
#include "engine/render/GLApi.h"

#include "engine/render/SdlApi.h"

namespace sc::gl {

Api g_api;

bool Load(std::string& why) {
  if (!sdl::Loaded()) {
    why = "no SDL";
    return false;
  }
  // Filled locally and copied to g_api only once complete, so a failed load leaves the previous
  // table untouched.
  Api api;
#define SC_GL_LOAD(name)                                                                  \
  api.name = reinterpret_cast<decltype(api.name)>(sdl::g_api.SDL_GL_GetProcAddress(#name)); \
  if (!api.name) {                                                                        \
    why = "the context has no " #name;                                                    \
    return false;                                                                         \
  }
  // Expands to one fetch and null check per listed function, in list order, which decides the name
  // reported in `why`.
  SC_GL_FUNCTIONS(SC_GL_LOAD)
#undef SC_GL_LOAD
  g_api = api;
  return true;
}

}  // namespace sc::gl
