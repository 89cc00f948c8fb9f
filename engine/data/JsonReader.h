#pragma once
// ReadJson: the content's JSON reader. It builds the same values as Json::parse (integers typed
// signed or unsigned as Json types them, last of duplicate keys kept, strings checked as UTF-8, a
// leading byte-order mark skipped) in a fraction of its time: content loading is dominated by
// parsing, and Json's lexer keeps a copy of every token for its messages. Nesting deeper than
// kMaxDepth is refused rather than walked (no content comes near it).
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Reflection.h"

namespace sc {

constexpr int kJsonMaxDepth = 512;

// False, with `error` giving the line, the column and what is wrong, when `text` is not one
// JSON value (`comments`: // and /* */ are allowed where white space is). `out` is untouched
// on failure.
bool ReadJson(std::string_view text, Json& out, std::string* error = nullptr, bool comments = false);

// A whole file, read straight into a string of its size (no stream buffers to fill and copy);
// none when it cannot be opened or read.
std::optional<std::string> ReadTextFile(const std::string& file);

// Reads a whole file; false with `error` when it cannot be read or is not JSON.
bool ReadJsonFile(const std::string& file, Json& out, std::string* error = nullptr, bool comments = false);

}  // namespace sc
