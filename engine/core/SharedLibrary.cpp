#include "engine/core/SharedLibrary.h"

#include <dlfcn.h>

namespace sc::shlib {

// dlopen counts its references, so opening again (after a failed load) costs nothing; the
// library is never closed. Both calls are safe on any thread.
void* Open(const char* soname, std::string& why) {
  void* lib = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (!lib) {
    const char* e = dlerror();
    why = e ? e : std::string(soname) + " not found";
  }
  return lib;
}

void* Symbol(void* lib, const char* soname, const char* name, std::string& why) {
  void* p = lib ? dlsym(lib, name) : nullptr;
  if (!p) why = std::string(soname) + " has no " + name;
  return p;
}

}  // namespace sc::shlib
