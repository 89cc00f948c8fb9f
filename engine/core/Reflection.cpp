/*
 * Keeps the registry of types by name and does the loading work that needs no template. Types
 * register first, base before derived, and field and method look-ups then walk from a type to its
 * bases. Loading a reference resolves resources at once but queues paths until the tree is built,
 * while the clone table maps source objects to their copies.
 */
#include "engine/core/Reflection.h"

#include <cstdlib>
#include <map>

#include "engine/core/GameObject.h"

namespace sc {

void FieldLoadContext::Error(const std::string& what) {
  ++errors;
  Log::Warning(Str(file.empty() ? "<data>" : file, ": object '", objectPath, "'", component.empty() ? "" : ", component '" + component + "'",
                   field.empty() ? "" : ", field '" + field + "'", ": ", what));
}

// The size must be a power of two because probing wraps with a mask. For n = 10 it doubles from 16
// to 32, since 16 is less than 20. A larger table is never shrunk.
void CloneContext::Reserve(size_t n) {
  size_t want = 16;
  while (want < 2 * n) want *= 2;  // at most half full
  if (want <= slots_.size()) return;
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(want, Slot{});
  mask_ = want - 1;
  count_ = 0;
  // Home slots depend on the mask, so every entry is inserted again; the new table is large enough
  // that Add does not call back into here.
  for (const Slot& s : old)
    if (s.source) Add(s.source, s.copy);
}

void CloneContext::Add(const Object* source, Object* copy) {
  // Keeping at least half the slots free is what ends the probe loops here and in Remap. The first
  // entry allocates 16 slots, and the ninth grows the table to 64.
  if (2 * (count_ + 1) > slots_.size()) Reserve(count_ + 1 > 8 ? 2 * (count_ + 1) : 8);
  for (size_t i = Home(source);; i = (i + 1) & mask_) {
    Slot& s = slots_[i];
    // Adding a source again replaces its copy and leaves the count alone.
    if (s.source == source) {
      s.copy = copy;
      return;
    }
    if (!s.source) {
      s = Slot{source, copy};
      ++count_;
      return;
    }
  }
}

// The nearest type wins, so a derived field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& f : t->fields)
      if (f.name == n) return &f;
  return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(const std::string& n) const {
  for (const TypeInfo* t = this; t; t = t->base)
    for (auto& m : t->methods)
      if (m.name == n) return &m;
  return nullptr;
}

const std::vector<const FieldInfo*>& TypeInfo::AllFields() const {
  // The cached pointers aim into the field vectors of the whole chain. A field added after the
  // first call would be missing from the list and could leave these pointers dangling.
  if (!allFieldsListed_) {
    std::vector<const TypeInfo*> bases;
    for (const TypeInfo* t = this; t; t = t->base) bases.push_back(t);
    allFields_.clear();
    for (auto it = bases.rbegin(); it != bases.rend(); ++it)
      for (auto& f : (*it)->fields) allFields_.push_back(&f);
    allFieldsListed_ = true;
  }
  return allFields_;
}

namespace {
// Types register during static initialisation, in no fixed order across source files; a
// function-local static exists by the first call.
std::map<std::string, std::unique_ptr<TypeInfo>>& Types() {
  static std::map<std::string, std::unique_ptr<TypeInfo>> t;
  return t;
}
}  // namespace

TypeInfo& TypeRegistry::Add(const std::string& name) {
  auto& slot = Types()[name];
  if (slot) {
    // The second registration still receives the existing entry, so whatever it sets lands on the
    // same type.
    Log::Error(Str("TypeRegistry: type '", name, "' registered twice"));
  } else {
    slot = std::make_unique<TypeInfo>();
    slot->name = name;
  }
  return *slot;
}

void TypeRegistry::SetBase(TypeInfo& info, const TypeInfo* base) {
  static int nextId = 0;
  if (info.id < 0) info.id = nextId++;
  info.base = base;
  // Copies the base's chain, so the base must have been through here already; RegisterType ensures
  // this by asking for the base's type first. A root has depth 0, and its child has the chain
  // {root, child} and depth 1.
  info.chain = base ? base->chain : std::vector<const TypeInfo*>{};
  info.chain.push_back(&info);
  info.depth = int(info.chain.size()) - 1;
}

const TypeInfo* TypeRegistry::Find(const std::string& name) {
  auto it = Types().find(name);
  return it == Types().end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All() {
  std::vector<const TypeInfo*> out;
  for (auto& [n, t] : Types()) out.push_back(t.get());
  return out;
}

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool FieldTraits<Color>::load(const Json& j, Color& c, FieldLoadContext&) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    float v[4] = {1, 1, 1, 1};
    // Runs three times for 7 characters and four times for 9. "#ff8000" gives 1, 128/255 and 0,
    // with alpha left at 1.
    for (size_t k = 0; 2 * k + 2 < s.size() + 1 && k < 4; ++k) {
      int hi = HexDigit(s[1 + 2 * k]), lo = HexDigit(s[2 + 2 * k]);
      if (hi < 0 || lo < 0) return false;
      v[k] = float(hi * 16 + lo) / 255.0f;
    }
    // Assigned only after all parts parse, so a rejected value leaves the old colour in place.
    c = Color(v[0], v[1], v[2], v[3]);
    return true;
  }
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
  float v[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < j.size(); ++i) {
    if (!j[i].is_number()) return false;
    v[i] = j[i].get<float>();
  }
  c = Color(v[0], v[1], v[2], v[3]);
  return true;
}

namespace detail {

Object* GameObjectAsObject(GameObject* go) { return go; }
std::type_index GameObjectType() { return std::type_index(typeid(GameObject)); }
Object* TransformOf(GameObject* go) { return go ? go->transform() : nullptr; }

Component* FindComponentByCast(GameObject* go, bool (*test)(Component*)) {
  if (!go) return nullptr;
  for (auto& c : go->components())
    if (test(c.get())) return c.get();
  return nullptr;
}

// False means only that the value does not have the shape of a reference, which the caller
// reports. A well-formed one that cannot be resolved is reported here, sets the slot to null and
// returns true, so it is not reported twice.
bool ResolveRefSpec(const Json& j, std::type_index assetType, FieldLoadContext& ctx, const RefSlot& slot) {
  if (j.is_null()) {
    slot.set(slot.ref, nullptr);
    return true;
  }
  const std::string* assetPath = nullptr;
  const std::string* refPath = nullptr;
  if (j.is_string()) {
    assetPath = &j.get_ref<const std::string&>();
  } else if (j.is_object()) {
    auto a = j.find("asset");
    if (a != j.end() && a->is_string()) {
      assetPath = &a->get_ref<const std::string&>();
    } else {
      auto r = j.find("ref");
      if (r == j.end() || !r->is_string()) return false;
      refPath = &r->get_ref<const std::string&>();
    }
  } else {
    return false;
  }
  if (!ctx.resolver) {
    ctx.Error("a reference cannot be resolved here");
    slot.set(slot.ref, nullptr);
    return true;
  }
  RefResolver* resolver = ctx.resolver;
  const bool wantsObject = assetType == std::type_index(typeid(GameObject));
  if (assetPath) {
    if (slot.setDeferred) {
      // A null handle falls through to the immediate load below.
      if (std::shared_ptr<ObjectHandle> h = resolver->DeferTemplate(*assetPath)) {
        slot.setDeferred(slot.ref, std::move(h));
        return true;
      }
    }
    Object* o = resolver->ResolveAsset(*assetPath, assetType);
    // For object, component and transform fields the asset is a template; pick then takes the
    // wanted part from it.
    if (o && wantsObject) o = slot.pick(static_cast<GameObject*>(o));
    if (!o) ctx.Error(Str("resource '", *assetPath, "' not found or of the wrong kind"));
    slot.set(slot.ref, o);
    return true;
  }
  if (!wantsObject) {
    ctx.Error("a resource field cannot refer to an object of the tree");
    slot.set(slot.ref, nullptr);
    return true;
  }
  // Paths resolve once the whole tree exists.
  FieldLoadContext where = ctx;
  where.deferred = nullptr;
  // Holds its own copy of the context because the loader moves on to other fields before this
  // runs. The slot keeps a raw pointer to the Ref, so the object that owns the field must neither
  // move nor be freed until then.
  auto fix = [resolver, path = *refPath, slot, where]() mutable {
    GameObject* go = resolver->ResolvePath(path);
    Object* o = go ? slot.pick(go) : nullptr;
    if (!o) where.Error(Str("reference '", path, "' does not resolve"));
    slot.set(slot.ref, o);
  };
  if (ctx.deferred) ctx.deferred->push_back(std::move(fix));
  else fix();
  return true;
}

}  // namespace detail
}  // namespace sc
