/*
 * Holds at most one request in a function-local static: a newer one overwrites an untaken one, and
 * taking empties it.
 */
#include "engine/core/Background.h"

namespace sc {

namespace {
std::optional<bool>& Pending() {
  static std::optional<bool> p;
  return p;
}
}  // namespace

void Background::Request(bool background) { Pending() = background; }

std::optional<bool> Background::Take() {
  auto r = Pending();
  Pending().reset();
  return r;
}

void Background::Clear() { Pending().reset(); }

}  // namespace sc
