#pragma once
// Outside libraries opened at run time (dlopen), for those a headless run never needs: the
// window system, the sound device. Each user keeps its own table of function pointers.
#include <string>

namespace sc::shlib {

// The library by its shared-object name, kept open for the process; null, with the reason in
// `why`, when it cannot be opened.
void* Open(const char* soname, std::string& why);

// The address of `name` in `lib`; null, with what is missing in `why`, when it is not there.
void* Symbol(void* lib, const char* soname, const char* name, std::string& why);

// Sets `fn` to `name` from `lib`; false when the symbol is missing.
template <class Fn>
bool Find(void* lib, const char* soname, const char* name, Fn& fn, std::string& why) {
  fn = reinterpret_cast<Fn>(Symbol(lib, soname, name, why));
  return fn != nullptr;
}

}  // namespace sc::shlib
