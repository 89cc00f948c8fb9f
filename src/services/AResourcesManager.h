#pragma once
// AResourcesManager: the library's resource loader over the engine's packaged resources.
// Missing assets are not errors: Load yields null, LoadIterator stops at the first gap,
// LoadDictionary yields an empty map, LoadJson yields the default value after its log line.
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/Core.h"
#include "engine/data/Resources.h"

namespace Oxvale::Brisklib {

class AResourcesManager {
 public:
  template <class T>
  static T* Load(const std::string& path) {
    return sc::Resources::Load<T>(path);
  }

  // path + startIndex, path + (startIndex + 1)... up to the first index without an asset.
  template <class T>
  static std::vector<T*> LoadIterator(const std::string& path, int startIndex = 0) {
    std::vector<T*> out;
    for (int i = startIndex;; ++i) {
      std::string p = path + std::to_string(i);
      if (!Exists(p, std::type_index(typeid(T)))) break;
      T* asset = Load<T>(p);
      if (!asset) break;
      out.push_back(asset);
    }
    DebugLog(sc::Str("[", path, "] : ", out.size(), " ", KindName(std::type_index(typeid(T))), " load !"));
    return out;
  }

  // Every asset of kind T in the folder, keyed by asset name (a later name replaces an earlier one).
  template <class T>
  static std::map<std::string, sc::Ref<T>> LoadDictionary(const std::string& path) {
    std::map<std::string, sc::Ref<T>> out;
    for (T* asset : sc::Resources::LoadAll<T>(path)) out[asset->name()] = sc::Ref<T>(asset);
    DebugLog(sc::Str("[", path, "] : ", out.size(), " ", KindName(std::type_index(typeid(T))), " load !"));
    return out;
  }

  // The text asset `file` parsed as JSON into T; T{} when missing or unreadable.
  template <class T>
  static T LoadJson(const std::string& file) {
    const sc::Json* j = sc::Resources::LoadJson(file);
    if (!j) {
      sc::Log::Warning("[JSON]: " + file + " not found !");
      return T{};
    }
    try {
      return j->get<T>();
    } catch (const std::exception& e) {
      sc::Log::Warning(sc::Str("[JSON]: ", file, " does not fit the expected shape: ", e.what()));
      return T{};
    }
  }

  static void UnloadUnusedAssets();
  // "[Brisklib - Ressource Loader] " + message, only when the configuration enables it.
  static void DebugLog(const std::string& message);
  template <class T>
  static void DebugCheckNbResources(const std::string& /*path*/, int /*nb*/) {}

  static bool Exists(const std::string& path, std::type_index type);
  static std::string KindName(std::type_index type);
};

}  // namespace Oxvale::Brisklib
