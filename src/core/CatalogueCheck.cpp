/*
 * Reads the .json files under the content roots, collects the resource paths they name, and lists
 * those that no root can resolve. MissingCatalogueFiles gathers the names first and tests them
 * afterwards, so a path named in many files is looked up and reported once. CheckCatalogueFiles
 * turns that list into warnings and a count.
 */
#include "core/CatalogueCheck.h"

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>

#include "core/ResourcesManager.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace Oxvale {

namespace {
namespace fs = std::filesystem;

// Folders of the templates the game loads by name.
bool IsTemplatePath(const std::string& s) {
  // Exactly one plain segment may follow the folder: "Maps/Map3" matches, while "Maps/a/b" and
  // "Maps/Map3.json" do not.
  static const std::regex re(R"(^(Maps|Characters|Enemies)/[A-Za-z0-9_]+$)");
  return std::regex_match(s, re);
}

// Visits a node before its children. Array elements inherit the array's key, so strings in a list
// under "template" are still seen with the key "template"; the root has an empty key.
void Walk(const sc::Json& j, const std::function<void(const std::string& key, const sc::Json&)>& visit,
          const std::string& key = "") {
  visit(key, j);
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) Walk(it.value(), visit, it.key());
  } else if (j.is_array()) {
    for (const auto& v : j) Walk(v, visit, key);
  }
}
}  // namespace

std::vector<std::string> MissingCatalogueFiles() {
  // path -> who names it (for the log line)
  std::map<std::string, std::string> named;
  // emplace keeps the first entry for a path, so the log names whichever source was met first.
  named.emplace("Characters/Chara0", "the character every player starts with");
  for (const auto& root : sc::Resources::Roots()) {
    std::error_code ec;
    if (!fs::is_directory(root, ec)) continue;
    for (const auto& e : fs::recursive_directory_iterator(root, ec)) {
      if (!e.is_regular_file() || e.path().extension() != ".json") continue;
      // Turns "Maps/Map3.json" under the root into "Maps/Map3", with forward slashes on every
      // platform, which is the form the lookups below use.
      const std::string rel = fs::relative(e.path(), root).replace_extension("").generic_string();
      const sc::Json* j = sc::Resources::LoadJson(rel);
      if (!j) continue;
      Walk(*j, [&](const std::string& key, const sc::Json& v) {
        if (v.is_string()) {
          const std::string s = v.get<std::string>();
          if (key == "template" || IsTemplatePath(s)) named.emplace(s, rel);
        } else if (v.is_object() && v.value("type", "") == ResourcesManager::StaticType().name) {
          // A missing or non-integer numberMaps counts as 1. A value of 3 names Map0, Map1 and
          // Map2, while zero or a negative value names none; the loop's upper bound keeps a huge
          // number from flooding the map.
          const int n = v.contains("numberMaps") && v["numberMaps"].is_number_integer() ? v["numberMaps"].get<int>() : 1;
          for (int i = 0; i < n && i < 10000; ++i)
            named.emplace(ResourcesManager::PATH_MAP + "Map" + std::to_string(i),
                          rel + " (map catalogue of " + std::to_string(n) + ")");
        }
      });
    }
  }
  std::vector<std::string> missing;
  for (const auto& [path, by] : named)
    if (!sc::Resources::FindFile(path, {".json"})) missing.push_back(path + " (named by " + by + ")");
  return missing;
}

int CheckCatalogueFiles() {
  const auto missing = MissingCatalogueFiles();
  for (const auto& m : missing) sc::Log::Warning("content: missing file " + m);
  return int(missing.size());
}

}  // namespace Oxvale
