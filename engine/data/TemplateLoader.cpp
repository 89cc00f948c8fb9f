/*
 * Turns JSON nodes into dormant game objects and keeps the table of layer names. BuildTree and
 * BuildScene each set up one BuildState, which BuildNode carries down the recursion: it creates or
 * clones an object, attaches it to its parent, then applies the node's properties, its components
 * and children, and last its overrides. Work that fields put off in the deferred list runs after
 * the last node is built, once the resolver knows the roots. A bad node or field is logged,
 * counted and skipped, and its siblings are still built.
 */
#include "engine/data/TemplateLoader.h"

#include <map>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"

namespace sc {

namespace {

// Lives for one BuildTree or BuildScene call. The field context and the deferred fix-ups may point
// into it, so it has to stay in place until RunDeferred has returned.
struct BuildState {
  std::string file;
  TreeResolver resolver;
  std::vector<std::function<void()>> deferred;
  int errors = 0;
  int depth = 0;
  FieldLoadContext ctx;  // reused by every component, so its strings keep their buffers
};

// The member `key` of an object node, or null (one look-up instead of contains + operator[]).
const Json* Member(const Json& node, const char* key) {
  auto it = node.find(key);
  return it == node.end() ? nullptr : &*it;
}

void Warn(BuildState& st, const std::string& objectPath, const std::string& what) {
  ++st.errors;
  Log::Warning(Str(st.file, ": object '", objectPath, "': ", what));
}

// A single number fills all three axes, so 2 gives (2, 2, 2). When a later element is not a
// number, the earlier ones have already been written to out, so callers use out only after a true
// result.
bool ReadVec3(const Json& j, Vec3& out) {
  if (j.is_number()) {
    float s = j.get<float>();
    out = Vec3(s, s, s);
    return true;
  }
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[size_t(i)].is_number()) return false;
    out[i] = j[size_t(i)].get<float>();
  }
  return true;
}

// Loads each key of the spec through the field's reflected loader. A failed key is reported and
// the loop goes on, so one bad field does not stop the others.
void ApplyFields(BuildState& st, Component* c, const Json& spec, const std::string& objectPath) {
  const TypeInfo& info = c->GetType();
  FieldLoadContext& ctx = st.ctx;
  ctx.file = st.file;
  ctx.objectPath = objectPath;
  ctx.component = info.name;
  ctx.resolver = &st.resolver;
  ctx.deferred = &st.deferred;
  // The context is shared by all components of the build, so its count restarts here and is added
  // to the total at the end; without the restart, earlier errors would be counted again.
  ctx.errors = 0;
  for (auto it = spec.begin(); it != spec.end(); ++it) {
    // Already used by the caller to pick the component, so it is not looked up as a field.
    if (it.key() == "type") continue;
    ctx.field = it.key();
    const FieldInfo* f = info.FindField(it.key());
    if (!f) {
      ctx.Error("unknown field");
      continue;
    }
    if (!f->load(c, it.value(), ctx)) ctx.Error(Str("expects ", f->typeName));
  }
  st.errors += ctx.errors;
}

// Object-level properties shared by plain nodes and template instances.
void ApplyNode(BuildState& st, GameObject* go, const Json& node, const std::string& path) {
  if (const Json* n = Member(node, "name")) {
    if (n->is_string()) go->SetName(n->get<std::string>());
    else Warn(st, path, "'name' expects a string");
  }
  if (const Json* l = Member(node, "layer")) {
    // Stays -1 for a value that is neither integer nor string, which then fails the same range
    // check as an unknown name.
    int layer = -1;
    if (l->is_number_integer()) layer = l->get<int>();
    else if (l->is_string()) layer = Layers::NameToLayer(l->get<std::string>());
    if (layer < 0 || layer > 31) Warn(st, path, Str("unknown layer ", JsonText(*l)));
    else go->SetLayer(layer);
  }
  if (const Json* t = Member(node, "tag")) {
    if (t->is_string()) go->SetTag(t->get<std::string>());
    else Warn(st, path, "'tag' expects a string");
  }
  if (const Json* a = Member(node, "active")) {
    if (a->is_boolean()) go->SetActive(a->get<bool>());
    else Warn(st, path, "'active' expects true or false");
  }
  Transform* t = go->transform();
  Vec3 v;
  if (const Json* p = Member(node, "position")) {
    if (ReadVec3(*p, v)) t->SetLocalPosition(v);
    else Warn(st, path, "'position' expects [x, y, z]");
  }
  if (const Json* r = Member(node, "rotation")) {
    Quat q;
    // A throwaway context: its error count is never read, and a failed load is counted once, by
    // the Warn below.
    FieldLoadContext ctx;
    if (FieldTraits<Quat>::load(*r, q, ctx)) t->SetLocalRotation(q);
    else Warn(st, path, "'rotation' expects [x, y, z] degrees or [x, y, z, w]");
  }
  if (const Json* sc = Member(node, "scale")) {
    if (ReadVec3(*sc, v)) t->SetLocalScale(v);
    else Warn(st, path, "'scale' expects [x, y, z] or a number");
  }
}

GameObject* BuildNode(BuildState& st, const Json& node, Transform* parent, const std::string& parentPath);

// With overrides set, a spec first looks for a component the object already has; otherwise it adds
// a new one. Transform is the exception in both cases, since the object's own transform is always
// reused.
void BuildComponentsAndChildren(BuildState& st, GameObject* go, const Json& node, const std::string& path, bool overrides) {
  if (const Json* componentList = Member(node, "components")) {
    const Json& comps = *componentList;
    if (!comps.is_array()) {
      Warn(st, path, "'components' expects a list");
    } else {
      std::map<std::string, int> seen;  // overrides match the n-th component of a type
      for (const Json& spec : comps) {
        const Json* typeName = spec.is_object() ? Member(spec, "type") : nullptr;
        if (!typeName || !typeName->is_string()) {
          Warn(st, path, "a component needs a \"type\"");
          continue;
        }
        const std::string& type = typeName->get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::Find(type);
        if (!info || !info->isComponent) {
          Warn(st, path, Str("unknown component type '", type, "'"));
          continue;
        }
        Component* c = nullptr;
        if (type == "Transform") {
          c = go->transform();
        } else if (overrides) {
          // n is how many specs of this type came before, and k counts only existing components of
          // that type. With two existing components of a type, the first spec has n = 0 and takes
          // the first; the second has n = 1, passes the first while k goes from 0 to 1, and takes
          // the second. A third spec finds no match and falls through to AddComponent.
          int n = seen[type]++;
          int k = 0;
          for (auto& existing : go->components()) {
            if (existing->GetType().name == type && k++ == n) {
              c = existing.get();
              break;
            }
          }
        }
        if (!c) {
          // Tested only when a new component is needed, so a type without a factory can still be
          // edited where it already exists.
          if (!info->factory) {
            Warn(st, path, Str("component type '", type, "' cannot be created"));
            continue;
          }
          c = go->AddComponent(*info);
        }
        ApplyFields(st, c, spec, path);
      }
    }
  }
  if (const Json* children = Member(node, "children")) {
    const Json& kids = *children;
    if (!kids.is_array()) {
      Warn(st, path, "'children' expects a list");
      return;
    }
    // The result is not needed: BuildNode has already attached the child, and a null means a bad
    // child was reported and left out.
    for (const Json& k : kids) BuildNode(st, k, go->transform(), path);
  }
}

GameObject* BuildNode(BuildState& st, const Json& node, Transform* parent, const std::string& parentPath) {
  if (!node.is_object()) {
    Warn(st, parentPath, "a child must be an object");
    return nullptr;
  }
  // Measures nesting, not the number of nodes: siblings reuse the same level, 64 levels are
  // accepted and the 65th is refused. Each return after this point has to give its level back, or
  // later siblings would hit the limit too early.
  if (++st.depth > 64) {
    --st.depth;
    Warn(st, parentPath, "tree too deep (a template includes itself?)");
    return nullptr;
  }
  World& w = World::Current();
  GameObject* go = nullptr;
  bool fromTemplate = false;
  if (const Json* tnode = Member(node, "template")) {
    std::string tpath = tnode->is_string() ? tnode->get<std::string>() : "";
    GameObject* tmpl = tpath.empty() ? nullptr : Resources::LoadTemplate(tpath);
    if (!tmpl) {
      Warn(st, parentPath, Str("template '", tpath, "' not found"));
      --st.depth;
      return nullptr;
    }
    go = w.CloneDormant(tmpl);
    fromTemplate = true;
  } else {
    go = w.CreateDormant("GameObject");
  }
  if (parent) go->transform()->SetParent(parent, false);
  // The object does not have its authored name yet, so warnings from this call carry the parent's
  // path.
  ApplyNode(st, go, node, parentPath.empty() ? "" : parentPath);
  // Read after ApplyNode, so the path uses the authored name: parent path "Enemy" and name "Arm"
  // give "Enemy/Arm".
  std::string path = parentPath.empty() ? go->name() : parentPath + "/" + go->name();
  BuildComponentsAndChildren(st, go, node, path, fromTemplate);
  // Applied last, after the node's own components and children, so they have the final say over
  // values set by those.
  if (const Json* overrides = Member(node, "overrides")) {
    const Json& ov = *overrides;
    if (!fromTemplate || !ov.is_object()) {
      Warn(st, path, "'overrides' expects an object of paths inside a template instance");
    } else {
      for (auto it = ov.begin(); it != ov.end(); ++it) {
        Transform* target = go->transform()->Find(it.key());
        if (!target) {
          Warn(st, path, Str("override: no object '", it.key(), "' in the template"));
          continue;
        }
        if (!it.value().is_object()) {
          Warn(st, path, Str("override '", it.key(), "' must be an object"));
          continue;
        }
        const std::string tpath = path + "/" + it.key();
        ApplyNode(st, target->gameObject(), it.value(), tpath);
        // Passing true makes the specs edit the target's existing components first instead of
        // adding duplicates.
        BuildComponentsAndChildren(st, target->gameObject(), it.value(), tpath, true);
      }
    }
  }
  --st.depth;
  return go;
}

// Reference fix-ups report through the log; count what they report.
void RunDeferred(BuildState& st) {
  // While the sink is registered, every message at warning level or above counts as an error of
  // this build. It captures st by reference, so it must be removed before st goes out of scope.
  int sink = Log::AddSink([&](LogLevel l, const std::string&) {
    if (l >= LogLevel::Warning) ++st.errors;
  });
  // A fix must not append to this list, because growing the vector would invalidate the loop.
  for (auto& fix : st.deferred) fix();
  Log::RemoveSink(sink);
}

}  // namespace

// Returns null with a count of 1 when the root is not an object. Otherwise errorCount receives the
// total, which can be above zero even though a tree is returned.
GameObject* TemplateLoader::BuildTree(const Json& root, const std::string& file, int* errorCount) {
  BuildState st;
  st.file = file;
  if (!root.is_object()) {
    Log::Warning(Str(file, ": a template must be a JSON object"));
    if (errorCount) *errorCount = 1;
    return nullptr;
  }
  GameObject* go = BuildNode(st, root, nullptr, "");
  if (go) {
    st.resolver.roots = {go};
    RunDeferred(st);
  }
  if (errorCount) *errorCount = st.errors;
  return go;
}

std::vector<GameObject*> TemplateLoader::BuildScene(const Json& scene, const std::string& file, int* errorCount) {
  BuildState st;
  st.file = file;
  st.resolver.sceneMode = true;
  std::vector<GameObject*> roots;
  // The tests run in this order because indexing a const JSON object with an absent key is
  // undefined.
  if (!scene.is_object() || !scene.contains("objects") || !scene["objects"].is_array()) {
    Log::Warning(Str(file, ": a scene needs an \"objects\" list"));
    if (errorCount) *errorCount = 1;
    return roots;
  }
  for (const Json& node : scene["objects"]) {
    // Unusable nodes are dropped, so the list holds no nulls and can be shorter than "objects".
    if (GameObject* go = BuildNode(st, node, nullptr, "")) roots.push_back(go);
  }
  st.resolver.roots = roots;
  RunDeferred(st);
  if (errorCount) *errorCount = st.errors;
  return roots;
}

// ---- layers ----------------------------------------------------------------------------------

namespace {
// Created on first use, so it is ready even for a call made during static initialisation.
std::map<std::string, int>& LayerNames() {
  static std::map<std::string, int> m = {{"Default", 0}, {"TransparentFX", 1}, {"Ignore Raycast", 2}, {"Water", 4}, {"UI", 5}};
  return m;
}
}  // namespace

// Defining a known name again moves it to the new index. Different names may share one index.
void Layers::Define(const std::string& name, int index) {
  if (index < 0 || index > 31) {
    Log::Warning(Str("layer '", name, "' has an index outside 0..31"));
    return;
  }
  LayerNames()[name] = index;
}

int Layers::NameToLayer(const std::string& name) {
  auto it = LayerNames().find(name);
  return it == LayerNames().end() ? -1 : it->second;
}

// The map is sorted by name, so when several names share an index the alphabetically first one is
// returned. An index without a name gives an empty string.
std::string Layers::LayerToName(int layer) {
  for (auto& [n, i] : LayerNames())
    if (i == layer) return n;
  return "";
}

// Sets one bit per known name: "Water" (4) and "UI" (5) give 16 | 32 = 48. Unknown names are
// reported and add no bit.
int Layers::Mask(std::initializer_list<const char*> names) {
  int m = 0;
  for (const char* n : names) {
    int l = NameToLayer(n);
    if (l >= 0) m |= 1 << l;
    else Log::Warning(Str("layer mask: unknown layer '", n, "'"));
  }
  return m;
}

// Adds to the built-in names or moves them, and skips bad entries one by one. It has to run before
// content that uses the custom names is built, since NameToLayer gives -1 for them until then.
void Layers::LoadFromContent() {
  if (!Resources::FindFile("Settings/Layers", {".json"})) return;  // only the built-in layers
  const Json* j = Resources::LoadJson("Settings/Layers");
  if (!j) return;
  if (!j->is_object()) {
    Log::Warning("Settings/Layers: expects an object of name: index");
    return;
  }
  for (auto it = j->begin(); it != j->end(); ++it) {
    if (it.value().is_number_integer()) Define(it.key(), it.value().get<int>());
    else Log::Warning(Str("Settings/Layers: '", it.key(), "' expects an index"));
  }
}

}  // namespace sc
