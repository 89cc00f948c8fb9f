/*
 * Counts every reported exception but logs repeats only once.
 */
#include "engine/core/Guard.h"

#include <set>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/Object.h"

namespace sc {

namespace {
int g_caught = 0;
std::set<std::string>& Reported() {
  static std::set<std::string> s;
  return s;
}
}  // namespace

void ReportException(std::string_view where, const Object* object, std::string_view what) {
  ++g_caught;
  const std::string type = object ? typeid(*object).name() : "";
  // The object's name is left out of the key: two objects of one class failing alike in the same
  // place give one log line, naming the first, while the count rises by two.
  std::string key = Str(where, '|', type, '|', what);
  if (!Reported().insert(std::move(key)).second) return;
  if (object)
    Log::Error(Str("exception in ", where, " of '", object->name(), "': ", what, "; the call was abandoned and the game goes on"));
  else
    Log::Error(Str("exception in ", where, ": ", what, "; the call was abandoned and the game goes on"));
}

int CaughtExceptionCount() { return g_caught; }

}  // namespace sc
