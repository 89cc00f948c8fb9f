// The content's JSON reader against Json::parse: both accept the same texts with the same
// values (comments allowed, as content files allow them), and refuse the same texts.
#include <cstdlib>

#include "engine/data/JsonReader.h"
#include "fuzz/FuzzTarget.h"

SC_FUZZ_TARGET(json) {
  const std::string text = sc::fuzz::Text(data, size);
  sc::Json ours;
  std::string error;
  const bool read = sc::ReadJson(text, ours, &error, true);
  const sc::Json theirs = sc::Json::parse(text, nullptr, false, true);
  // Json has no depth limit; the reader refuses what nests deeper than it walks.
  if (!read && !theirs.is_discarded() && error.find("nested too deep") == std::string::npos) std::abort();
  if (read && (theirs.is_discarded() || ours.dump() != theirs.dump())) std::abort();
  return 0;
}
