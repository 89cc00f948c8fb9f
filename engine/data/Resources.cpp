#include "engine/data/Resources.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/JsonReader.h"
#include "engine/data/TemplateLoader.h"

namespace sc {

namespace fs = std::filesystem;

namespace {

struct LoaderEntry {
  std::vector<std::string> extensions;
  Resources::LoaderFn fn;
};

// The files under one root, read once: a few directory reads instead of a stat per root and
// extension at every look-up (a sound is looked for as .wav and .ogg in the content before the
// generated folder has it).
struct RootIndex {
  bool usable = false;  // false: the root could not be listed (or is too large); stat instead
  std::unordered_set<std::string> files;  // paths relative to the root, '/'-separated
};
constexpr size_t kMaxIndexedFiles = 100000;

struct State {
  std::vector<fs::path> roots;
  std::vector<RootIndex> index;  // one per root, built at the first look-up
  std::unordered_map<std::type_index, LoaderEntry> loaders;
  std::map<std::pair<std::string, std::type_index>, std::unique_ptr<Object>> assets;
  std::map<std::string, Ref<GameObject>> templates;
  std::map<std::string, std::shared_ptr<ObjectHandle>> deferredTemplates;  // not built yet
  std::vector<std::string> building;  // templates being built, outermost first
  std::map<std::string, std::optional<Json>> json;
  std::map<std::string, bool> warned;  // one warning per missing path
  bool deferDecoding = true;
};

State& S() {
  static State s;
  return s;
}

void WarnOnce(const std::string& key, const std::string& msg) {
  if (S().warned.emplace(key, true).second) Log::Warning(msg);
}

}  // namespace

void Resources::SetRoots(std::vector<fs::path> roots) {
  S().roots = std::move(roots);
  S().index.clear();
}

namespace {
RootIndex IndexRoot(const fs::path& root) {
  RootIndex ix;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
  if (ec) return ix;
  const std::string& prefix = root.native();
  const size_t skip = prefix.size() + (prefix.empty() || prefix.back() == '/' ? 0 : 1);
  for (; it != end; it.increment(ec)) {
    if (ec) return RootIndex{};
    if (!it->is_regular_file(ec)) continue;
    const std::string& file = it->path().native();  // root + '/' + the relative path
    if (file.size() <= skip) continue;
    ix.files.insert(file.substr(skip));
    if (ix.files.size() > kMaxIndexedFiles) return RootIndex{};
  }
  ix.usable = true;
  return ix;
}
}  // namespace
const std::vector<fs::path>& Resources::Roots() { return S().roots; }

void Resources::RegisterLoader(std::type_index type, std::vector<std::string> extensions, LoaderFn fn) {
  S().loaders[type] = LoaderEntry{std::move(extensions), std::move(fn)};
}

std::vector<std::string> Resources::ExtensionsOf(std::type_index type) {
  if (type == std::type_index(typeid(GameObject))) return {".json"};
  auto it = S().loaders.find(type);
  return it == S().loaders.end() ? std::vector<std::string>{} : it->second.extensions;
}

bool Resources::ValidPath(const std::string& path) {
  if (path.empty() || path.size() > 512) return false;
  if (path[0] == '/' || path[0] == '\\') return false;
  if (path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) return false;
  // No ".." part (a scan of the '/'-separated parts: every look-up passes here).
  for (size_t b = 0; b <= path.size();) {
    const size_t e = std::min(path.find('/', b), path.size());
    if (e - b == 2 && path[b] == '.' && path[b + 1] == '.') return false;
    b = e + 1;
  }
  return true;
}

std::optional<fs::path> Resources::FindFile(const std::string& path, const std::vector<std::string>& extensions) {
  if (!ValidPath(path)) return std::nullopt;
  State& st = S();
  if (st.index.size() != st.roots.size()) {
    st.index.clear();
    for (auto& root : st.roots) st.index.push_back(IndexRoot(root));
  }
  bool indexed = true;
  for (size_t r = 0; r < st.roots.size() && indexed; ++r) {
    if (!st.index[r].usable) {
      indexed = false;
      break;
    }
    for (auto& ext : extensions)
      if (st.index[r].files.count(path + ext)) return st.roots[r] / (path + ext);
  }
  // Not indexed: a file made since the index was read (a baked mesh, a test's fixture), a path
  // spelled another way, or a root that could not be listed, is still found on disk.
  for (auto& root : st.roots) {
    for (auto& ext : extensions) {
      fs::path f = root / (path + ext);
      std::error_code ec;
      if (fs::is_regular_file(f, ec)) return f;
    }
  }
  return std::nullopt;
}

Object* Resources::Load(const std::string& path, std::type_index type) {
  if (type == std::type_index(typeid(GameObject))) return LoadTemplate(path);
  if (!ValidPath(path)) {
    WarnOnce("bad:" + path, Str("Resources: refused path '", path, "'"));
    return nullptr;
  }
  auto key = std::make_pair(path, type);
  auto found = S().assets.find(key);
  if (found != S().assets.end()) return found->second.get();
  auto li = S().loaders.find(type);
  if (li == S().loaders.end()) {
    WarnOnce("noloader:" + path, Str("Resources: no loader for the asset type of '", path, "'"));
    return nullptr;
  }
  auto file = FindFile(path, li->second.extensions);
  if (!file) {
    WarnOnce("missing:" + path, Str("Resources: '", path, "' not found"));
    S().assets[key] = nullptr;
    return nullptr;
  }
  std::unique_ptr<Object> obj;
  try {
    obj = li->second.fn(*file, path);
  } catch (const std::exception& e) {
    Log::Warning(Str("Resources: '", file->string(), "' could not be read: ", e.what()));
  }
  if (!obj) WarnOnce("broken:" + path, Str("Resources: '", file->string(), "' is broken; using nothing"));
  else obj->SetName(fs::path(path).filename().string());
  Object* raw = obj.get();
  S().assets[key] = std::move(obj);
  return raw;
}

GameObject* Resources::LoadTemplate(const std::string& path) {
  auto it = S().templates.find(path);
  if (it != S().templates.end()) {
    if (GameObject* g = it->second.get()) return g;
  }
  // A template that names itself, as a nested child or through a field read at once (directly
  // or by way of others), would be built forever: the inner mention is refused.
  State& st = S();
  if (std::find(st.building.begin(), st.building.end(), path) != st.building.end()) {
    std::string chain;
    for (auto& b : st.building) chain += b + " -> ";
    Log::Warning(Str("Resources: template '", path, "' names itself (", chain, path, "); left out"));
    return nullptr;
  }
  const Json* j = LoadJson(path);
  if (!j) return nullptr;
  int errors = 0;
  st.building.push_back(path);
  struct Unmark {
    std::vector<std::string>& list;
    ~Unmark() { list.pop_back(); }
  } unmark{st.building};
  GameObject* go = TemplateLoader::BuildTree(*j, path + ".json", &errors);
  if (go) {
    if (!j->contains("name")) go->SetName(fs::path(path).filename().string());
  }
  S().templates[path] = Ref<GameObject>(go);
  S().deferredTemplates.erase(path);
  return go;
}

namespace {
// A template named by a field, built when a Ref first reads it.
struct DeferredTemplate : ObjectHandle {
  std::string path;
};

std::shared_ptr<ObjectHandle> LoadDeferred(const ObjectHandle& h) {
  const auto& d = static_cast<const DeferredTemplate&>(h);
  GameObject* go = Resources::LoadTemplate(d.path);
  return go ? go->handle() : nullptr;
}
}  // namespace

std::shared_ptr<ObjectHandle> Resources::DeferTemplate(const std::string& path) {
  State& st = S();
  if (!st.deferDecoding) return nullptr;
  if (auto it = st.templates.find(path); it != st.templates.end() && it->second) return nullptr;
  auto& slot = st.deferredTemplates[path];
  if (!slot) {
    // A missing file is reported where it is named, as a template loaded now would be.
    if (!FindFile(path, {".json"})) {
      st.deferredTemplates.erase(path);
      return nullptr;
    }
    SetDeferredLoader(&LoadDeferred);
    auto d = std::make_shared<DeferredTemplate>();
    d->deferred = true;
    d->path = path;
    slot = std::move(d);
  }
  return slot;
}

const Json* Resources::LoadJson(const std::string& path) {
  auto it = S().json.find(path);
  if (it != S().json.end()) return it->second ? &*it->second : nullptr;
  auto text = LoadText(path);
  std::optional<Json> value;
  if (text) {
    Json j;
    std::string error;
    if (ReadJson(*text, j, &error, true)) value = std::move(j);
    else Log::Warning(Str("Resources: '", path, ".json' is not valid JSON: ", error));
  }
  auto& slot = S().json[path];
  slot = std::move(value);
  return slot ? &*slot : nullptr;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
  if (!ValidPath(path)) {
    WarnOnce("bad:" + path, Str("Resources: refused path '", path, "'"));
    return std::nullopt;
  }
  auto file = FindFile(path, {".json", ".txt", ""});
  if (!file) {
    WarnOnce("missing:" + path, Str("Resources: '", path, "' not found"));
    return std::nullopt;
  }
  // A file that cannot be read gives an empty text.
  return ReadTextFile(file->string()).value_or(std::string());
}

std::vector<std::string> Resources::List(const std::string& folder, const std::vector<std::string>& extensions) {
  std::vector<std::string> out;
  if (!folder.empty() && !ValidPath(folder)) return out;
  for (auto& root : S().roots) {
    std::error_code ec;
    fs::path dir = root / folder;
    if (!fs::is_directory(dir, ec)) continue;
    for (auto& e : fs::directory_iterator(dir, ec)) {
      if (!e.is_regular_file()) continue;
      std::string ext = e.path().extension().string();
      if (std::find(extensions.begin(), extensions.end(), ext) == extensions.end()) continue;
      std::string p = folder.empty() ? e.path().stem().string() : folder + "/" + e.path().stem().string();
      if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

void Resources::SetDeferDecoding(bool defer) { S().deferDecoding = defer; }
bool Resources::DeferDecoding() { return S().deferDecoding; }

void Resources::UnloadAll() {
  S().assets.clear();
  S().templates.clear();
  S().deferredTemplates.clear();
  S().json.clear();
  S().warned.clear();
}

// ---- resolver ----------------------------------------------------------------------------------

GameObject* TreeResolver::ResolvePath(const std::string& path) {
  if (roots.empty()) return nullptr;
  if (!sceneMode) {
    if (path.empty() || path == ".") return roots[0];
    Transform* t = roots[0]->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
  }
  std::string first = path.substr(0, path.find('/'));
  std::string rest = path.size() > first.size() ? path.substr(first.size() + 1) : "";
  for (GameObject* r : roots) {
    if (r->name() != first) continue;
    if (rest.empty()) return r;
    if (Transform* t = r->transform()->Find(rest)) return t->gameObject();
  }
  return nullptr;
}

Object* TreeResolver::ResolveAsset(const std::string& path, std::type_index type) { return Resources::Load(path, type); }

}  // namespace sc
