#pragma once
// Resources: loads assets by path ("Folder/Name", no extension) from the content folder, then
// the generated-content folder. Templates (.json trees) become dormant objects of the current
// world; other asset kinds come from loaders that modules register by type (audio clips,
// textures, animation clips...). Every asset is loaded once and cached; a missing or broken
// asset is one warning and a null result.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace sc {

class Resources {
 public:
  using LoaderFn = std::function<std::unique_ptr<Object>(const std::filesystem::path& file, const std::string& resourcePath)>;

  static void SetRoots(std::vector<std::filesystem::path> roots);
  static const std::vector<std::filesystem::path>& Roots();
  // Registers how assets of type `type` are read, and which file extensions they use.
  static void RegisterLoader(std::type_index type, std::vector<std::string> extensions, LoaderFn fn);

  // Rejects absolute paths and paths that climb out of the roots.
  static bool ValidPath(const std::string& path);
  // The first file `path` + one of `extensions` under the roots.
  static std::optional<std::filesystem::path> FindFile(const std::string& path, const std::vector<std::string>& extensions);

  static Object* Load(const std::string& path, std::type_index type);
  template <class T>
  static T* Load(const std::string& path) {
    return dynamic_cast<T*>(Load(path, std::type_index(typeid(T))));
  }
  // A template tree (dormant; copy it with Instantiate).
  static GameObject* LoadTemplate(const std::string& path);
  // A handle that builds the template at `path` when a Ref first reads it (null when the
  // template is built already, its file is missing, or decoding is not deferred: then load it
  // now). Every field naming the same template shares one handle.
  static std::shared_ptr<ObjectHandle> DeferTemplate(const std::string& path);
  // A template, returning its component T.
  template <class T>
  static T* LoadComponent(const std::string& path) {
    GameObject* go = LoadTemplate(path);
    return go ? go->GetComponent<T>() : nullptr;
  }
  // JSON data files (cached; null when missing or malformed).
  static const Json* LoadJson(const std::string& path);
  static std::optional<std::string> LoadText(const std::string& path);
  // Resource paths of every asset directly in `folder` with one of the extensions, sorted.
  static std::vector<std::string> List(const std::string& folder, const std::vector<std::string>& extensions);
  template <class T>
  static std::vector<T*> LoadAll(const std::string& folder) {
    std::vector<T*> out;
    for (auto& p : List(folder, ExtensionsOf(std::type_index(typeid(T)))))
      if (T* t = Load<T>(p)) out.push_back(t);
    return out;
  }
  static std::vector<std::string> ExtensionsOf(std::type_index type);

  // Loaders may leave the bulk of an asset (pixels, samples) to be decoded on first use, once
  // its header is read, and a template that a field names is built when the field is first
  // read (a scene names every effect it may spawn). The content check turns this off so that
  // every asset is read whole when it is named and a damaged one is reported.
  static void SetDeferDecoding(bool defer);
  static bool DeferDecoding();

  // Forgets every cached asset (templates are destroyed with their world).
  static void UnloadAll();
};

// A resolver for trees loaded from files: paths relative to a root, resources via Resources.
class TreeResolver : public RefResolver {
 public:
  std::vector<GameObject*> roots;
  bool sceneMode = false;  // a scene resolves "Root/Child" from its roots; a template from its root
  GameObject* ResolvePath(const std::string& path) override;
  Object* ResolveAsset(const std::string& path, std::type_index type) override;
  std::shared_ptr<ObjectHandle> DeferTemplate(const std::string& path) override { return Resources::DeferTemplate(path); }
};

}  // namespace sc
