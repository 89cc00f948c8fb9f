#pragma once
// Content files the catalogues name: every map index below the map catalogue's `numberMaps`,
// the character every player starts with, every character, enemy or map path written in the
// content, and every nested template. The game asks for them by name at run time, so a file
// that is absent is a problem of the content, reported by `--check-content` (one warning each).
#include <string>
#include <vector>

namespace Oxvale {

// The resource paths (without extension) the catalogues name and no content root holds.
std::vector<std::string> MissingCatalogueFiles();
// Logs one warning per missing file; returns how many.
int CheckCatalogueFiles();

}  // namespace Oxvale
