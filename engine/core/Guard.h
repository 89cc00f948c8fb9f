#pragma once
// Calls from the frame loop into components and systems. An exception ends that one call: it is
// logged once per place and message (with the object's name) and the frame goes on, so nothing
// a component throws can end the program.
#include <exception>
#include <string>
#include <string_view>

namespace sc {

class Object;

void ReportException(std::string_view where, const Object* object, std::string_view what);
// How many exceptions the guards have caught since start (logged or not).
int CaughtExceptionCount();

template <class F>
bool Guarded(std::string_view where, const Object* object, F&& f) {
  try {
    f();
    return true;
  } catch (const std::exception& e) {
    ReportException(where, object, e.what());
  } catch (...) {
    ReportException(where, object, "an exception that is not a std::exception");
  }
  return false;
}

}  // namespace sc
