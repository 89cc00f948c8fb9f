#pragma once
// Reflection: every component type registers, next to its definition, its type name, a factory,
// the table of its authored fields and the operations it publishes by name. The same table loads
// templates from JSON, copies components on Instantiate (remapping references into the copy) and
// lets tools list and check fields.
//
//   // in the header, inside the class:
//   SC_OBJECT(Enemy)
//   // in the .cpp:
//   SC_REGISTER(Enemy, KXBehaviour) {
//     t.Field("hpBase", &Enemy::hpBase);
//     t.Method("Impact", &Enemy::Impact);
//   }
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace sc {

using Json = nlohmann::json;

// JSON text for files, logs and requests. Stored and device strings may hold bytes that are not
// UTF-8; they become U+FFFD instead of making the serialiser throw.
template <class J>
std::string JsonText(const J& j, int indent = -1) {
  return j.dump(indent, ' ', false, J::error_handler_t::replace);
}
class Component;
class GameObject;
class Transform;

// Argument of an operation called by name (animation events carry all three).
struct MessageArg {
  enum class Kind { None, Float, Int, String };
  Kind kind = Kind::None;
  float f = 0;
  int i = 0;
  std::string s;
  MessageArg() = default;
  MessageArg(float v) : kind(Kind::Float), f(v) {}
  MessageArg(int v) : kind(Kind::Int), i(v) {}
  MessageArg(std::string v) : kind(Kind::String), s(std::move(v)) {}
  MessageArg(const char* v) : kind(Kind::String), s(v) {}
};

// Resolves references while a tree is loaded: paths inside the tree, and resource paths.
class RefResolver {
 public:
  virtual ~RefResolver() = default;
  // Object at a path inside the tree being loaded ("" or "." is the root); null when absent.
  virtual GameObject* ResolvePath(const std::string& path) = 0;
  // A resource by path, of the given asset type (GameObject for templates); null when absent.
  virtual Object* ResolveAsset(const std::string& path, std::type_index type) = 0;
  // A handle that loads the template at `path` when first read, for a field that holds the
  // template object itself; null to load it now (already loaded, missing, or not deferring).
  virtual std::shared_ptr<ObjectHandle> DeferTemplate(const std::string&) { return nullptr; }
};

// Context of loading one field: where we are (for messages) and how to resolve references.
struct FieldLoadContext {
  std::string file;
  std::string objectPath;
  std::string component;
  std::string field;
  RefResolver* resolver = nullptr;
  // Reference fix-ups that run once the whole tree exists.
  std::vector<std::function<void()>>* deferred = nullptr;
  int errors = 0;
  void Error(const std::string& what);
};

// Maps objects of a source tree to their copies during Instantiate: an open-addressing table
// sized once for the tree (a copy adds three or four entries a node, and a map node each
// would be as many allocations again).
struct CloneContext {
  // Room for `n` entries without growing.
  void Reserve(size_t n);
  void Add(const Object* source, Object* copy);
  // The copy of `o`, or `o` itself when it is outside the copied tree.
  Object* Remap(Object* o) const {
    if (!o || slots_.empty()) return o;
    for (size_t i = Home(o);; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (s.source == o) return s.copy;
      if (!s.source) return o;
    }
  }
  size_t size() const { return count_; }

 private:
  struct Slot {
    const Object* source = nullptr;
    Object* copy = nullptr;
  };
  size_t Home(const Object* o) const { return size_t((uint64_t(reinterpret_cast<uintptr_t>(o)) * 0x9E3779B97F4A7C15ull) >> 32) & mask_; }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t count_ = 0;
};

struct FieldInfo {
  std::string name;
  std::string typeName;
  std::function<bool(void* obj, const Json& value, FieldLoadContext& ctx)> load;
  std::function<void(const void* src, void* dst, CloneContext& ctx)> copy;
};

struct MethodInfo {
  std::string name;
  MessageArg::Kind argKind = MessageArg::Kind::None;
  std::function<void(Component&, const MessageArg&)> call;
};

class Behaviour;
class Collider;
struct Collision;
enum FrameHook : uint8_t { kHookFixedUpdate = 1, kHookUpdate = 2, kHookLateUpdate = 4, kAllFrameHooks = 7 };
// Contact hooks a class overrides: physics hands each event only to behaviours that hear it.
enum ContactHook : uint8_t {
  kHookCollisionEnter = 1,
  kHookCollisionStay = 2,
  kHookCollisionExit = 4,
  kHookTriggerEnter = 8,
  kHookTriggerStay = 16,
  kHookTriggerExit = 32,
  kAllContactHooks = 63
};

struct TypeInfo {
  std::string name;
  const TypeInfo* base = nullptr;
  // Registration index, and the chain of types from the root (chain[0]) to this one
  // (chain[depth]): IsA is one comparison, so component look-ups need no dynamic_cast.
  int id = -1;
  int depth = 0;
  std::vector<const TypeInfo*> chain;
  std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
  std::vector<FieldInfo> fields;
  std::vector<MethodInfo> methods;
  bool isComponent = true;
  // The class registered, and the per-frame hooks it or a base between it and Behaviour
  // overrides (FrameHook bits): the world calls only those.
  const std::type_info* cppType = nullptr;
  uint8_t frameHooks = kAllFrameHooks;
  uint8_t contactHooks = kAllContactHooks;  // ContactHook bits, the same way

  // Searches this type, then its bases.
  const FieldInfo* FindField(const std::string& n) const;
  const MethodInfo* FindMethod(const std::string& n) const;
  bool IsA(const TypeInfo& other) const {
    return other.depth <= depth && size_t(other.depth) < chain.size() && chain[size_t(other.depth)] == &other;
  }
  // Every field of the type and its bases, bases first (listed once, on first use: the tables
  // are complete once the types have registered).
  const std::vector<const FieldInfo*>& AllFields() const;

 private:
  mutable std::vector<const FieldInfo*> allFields_;
  mutable bool allFieldsListed_ = false;
};

class TypeRegistry {
 public:
  static TypeInfo& Add(const std::string& name);
  static const TypeInfo* Find(const std::string& name);
  static std::vector<const TypeInfo*> All();
  // Sets the base of a type added above and fills its id chain.
  static void SetBase(TypeInfo& info, const TypeInfo* base);
};

// ---- field traits --------------------------------------------------------------------------

template <class T, class = void>
struct FieldTraits;  // load(json, T&, ctx) -> bool, copy(const T&, T&, CloneContext&), name()

template <class T>
concept HasStructReflect = requires { &T::Reflect; };

namespace detail {
template <class T>
bool LoadNumber(const Json& j, T& v) {
  if (j.is_number()) {
    v = j.get<T>();
    return true;
  }
  if (j.is_boolean()) {
    v = j.get<bool>() ? T(1) : T(0);
    return true;
  }
  return false;
}
template <int N>
bool LoadFloats(const Json& j, float* out) {
  if (!j.is_array() || j.size() != N) return false;
  for (int i = 0; i < N; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static const char* name() { return "bool"; }
  static bool load(const Json& j, bool& v, FieldLoadContext&) {
    if (j.is_boolean()) v = j.get<bool>();
    else if (j.is_number_integer()) v = j.get<int>() != 0;
    else return false;
    return true;
  }
  static void copy(const bool& s, bool& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<int> {
  static const char* name() { return "int"; }
  static bool load(const Json& j, int& v, FieldLoadContext&) {
    if (j.is_number_float()) {
      double d = j.get<double>();
      if (d != double(int(d))) return false;
    }
    return detail::LoadNumber(j, v);
  }
  static void copy(const int& s, int& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<float> {
  static const char* name() { return "float"; }
  static bool load(const Json& j, float& v, FieldLoadContext&) { return detail::LoadNumber(j, v); }
  static void copy(const float& s, float& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<double> {
  static const char* name() { return "double"; }
  static bool load(const Json& j, double& v, FieldLoadContext&) { return detail::LoadNumber(j, v); }
  static void copy(const double& s, double& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<std::string> {
  static const char* name() { return "string"; }
  static bool load(const Json& j, std::string& v, FieldLoadContext&) {
    if (!j.is_string()) return false;
    v = j.get<std::string>();
    return true;
  }
  static void copy(const std::string& s, std::string& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec2> {
  static const char* name() { return "vec2"; }
  static bool load(const Json& j, Vec2& v, FieldLoadContext&) { return detail::LoadFloats<2>(j, &v.x); }
  static void copy(const Vec2& s, Vec2& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec3> {
  static const char* name() { return "vec3"; }
  static bool load(const Json& j, Vec3& v, FieldLoadContext&) { return detail::LoadFloats<3>(j, &v.x); }
  static void copy(const Vec3& s, Vec3& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Vec4> {
  static const char* name() { return "vec4"; }
  static bool load(const Json& j, Vec4& v, FieldLoadContext&) { return detail::LoadFloats<4>(j, &v.x); }
  static void copy(const Vec4& s, Vec4& d, CloneContext&) { d = s; }
};
// Authored as Euler degrees [x, y, z] or a quaternion [x, y, z, w].
template <>
struct FieldTraits<Quat> {
  static const char* name() { return "rotation"; }
  static bool load(const Json& j, Quat& v, FieldLoadContext&) {
    float f[4];
    if (detail::LoadFloats<3>(j, f)) {
      v = math::FromEuler({f[0], f[1], f[2]});
      return true;
    }
    if (detail::LoadFloats<4>(j, f)) {
      v = glm::normalize(Quat(f[3], f[0], f[1], f[2]));
      return true;
    }
    return false;
  }
  static void copy(const Quat& s, Quat& d, CloneContext&) { d = s; }
};
// Authored as [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static const char* name() { return "color"; }
  static bool load(const Json& j, Color& c, FieldLoadContext&);
  static void copy(const Color& s, Color& d, CloneContext&) { d = s; }
};
template <>
struct FieldTraits<Json> {
  static const char* name() { return "json"; }
  static bool load(const Json& j, Json& v, FieldLoadContext&) {
    v = j;
    return true;
  }
  static void copy(const Json& s, Json& d, CloneContext&) { d = s; }
};
// Enumerations are plain integers in authored data.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static const char* name() { return "enum"; }
  static bool load(const Json& j, E& v, FieldLoadContext& ctx) {
    int i = 0;
    if (!FieldTraits<int>::load(j, i, ctx)) return false;
    v = static_cast<E>(i);
    return true;
  }
  static void copy(const E& s, E& d, CloneContext&) { d = s; }
};
template <class U>
struct FieldTraits<std::vector<U>> {
  static const char* name() { return "list"; }
  static bool load(const Json& j, std::vector<U>& v, FieldLoadContext& ctx) {
    if (!j.is_array()) return false;
    v.clear();
    v.resize(j.size());
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
      if (!FieldTraits<U>::load(j[i], v[i], ctx)) {
        ctx.Error(Str("element ", i, " expects ", FieldTraits<U>::name()));
        ok = false;
      }
    }
    (void)ok;
    return true;  // element errors are reported one by one above
  }
  static void copy(const std::vector<U>& s, std::vector<U>& d, CloneContext& ctx) {
    d.clear();
    d.resize(s.size());
    for (size_t i = 0; i < s.size(); ++i) FieldTraits<U>::copy(s[i], d[i], ctx);
  }
};

// References: {"ref": "Child/Path"} inside the tree, {"asset": "Folder/Name"} or "Folder/Name"
// for a resource, null for none. A Ref to a component picks that component on the object.
namespace detail {
// Where a reference being loaded goes: the Ref<T> itself and what to do with it, as plain
// function pointers (a template gets hundreds of references).
struct RefSlot {
  void* ref = nullptr;                       // the Ref<T>
  Object* (*pick)(GameObject*) = nullptr;    // the object or component a reference names
  void (*set)(void* ref, Object* o) = nullptr;
  // Takes a deferred template handle; null when the field cannot hold one.
  void (*setDeferred)(void* ref, std::shared_ptr<ObjectHandle> h) = nullptr;
};
// Checks the shape of a reference, then resolves it (now for resources, once the tree is
// complete for paths) and hands the result to the slot. False when the value is no reference.
bool ResolveRefSpec(const Json& j, std::type_index assetType, FieldLoadContext& ctx, const RefSlot& slot);
Object* GameObjectAsObject(GameObject* go);
std::type_index GameObjectType();  // typeid(GameObject), where the type is complete
Component* FindComponentByCast(GameObject* go, bool (*test)(Component*));
}  // namespace detail

template <class T>
struct FieldTraits<Ref<T>> {
  static const char* name() { return "ref"; }
  static bool load(const Json& j, Ref<T>& v, FieldLoadContext& ctx);
  static void copy(const Ref<T>& s, Ref<T>& d, CloneContext& ctx) {
    if (s.deferred()) {  // an asset not loaded yet cannot be inside the copied tree
      d = s;
      return;
    }
    Object* o = ctx.Remap(const_cast<Object*>(static_cast<const Object*>(s.get())));
    d = Ref<T>(static_cast<T*>(o));
  }
};

// ---- builders ------------------------------------------------------------------------------

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& info) : info_(info) {}

  template <class M>
  TypeBuilder& Field(const std::string& name, M T::*member) {
    FieldInfo f;
    f.name = name;
    f.typeName = FieldTraits<M>::name();
    f.load = [member](void* obj, const Json& j, FieldLoadContext& ctx) {
      return FieldTraits<M>::load(j, static_cast<T*>(obj)->*member, ctx);
    };
    f.copy = [member](const void* src, void* dst, CloneContext& ctx) {
      FieldTraits<M>::copy(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, ctx);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  TypeBuilder& Method(const std::string& name, void (T::*fn)()) {
    return AddMethod(name, MessageArg::Kind::None, [fn](Component& c, const MessageArg&) { (Self(c).*fn)(); });
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(float)) {
    return AddMethod(name, MessageArg::Kind::Float, [fn](Component& c, const MessageArg& a) { (Self(c).*fn)(a.f); });
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(int)) {
    return AddMethod(name, MessageArg::Kind::Int, [fn](Component& c, const MessageArg& a) { (Self(c).*fn)(a.i); });
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(const std::string&)) {
    return AddMethod(name, MessageArg::Kind::String, [fn](Component& c, const MessageArg& a) { (Self(c).*fn)(a.s); });
  }
  TypeBuilder& Method(const std::string& name, void (T::*fn)(std::string)) {
    return AddMethod(name, MessageArg::Kind::String, [fn](Component& c, const MessageArg& a) { (Self(c).*fn)(a.s); });
  }

 private:
  static T& Self(Component& c) { return static_cast<T&>(c); }
  TypeBuilder& AddMethod(const std::string& name, MessageArg::Kind kind, std::function<void(Component&, const MessageArg&)> fn) {
    info_.methods.push_back(MethodInfo{name, kind, std::move(fn)});
    return *this;
  }
  TypeInfo& info_;
};

// Plain authored structs (a spell entry, a notification...) list their fields with
//   static void Reflect(sc::TypeBuilder<Spell>& t) { t.Field("name", &Spell::name); }
template <class T>
struct StructInfo {
  static const TypeInfo& Get() {
    static TypeInfo info = [] {
      TypeInfo i;
      i.name = "struct";
      i.isComponent = false;
      TypeBuilder<T> b(i);
      T::Reflect(b);
      return i;
    }();
    return info;
  }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<HasStructReflect<T>>> {
  static const char* name() { return "struct"; }
  static bool load(const Json& j, T& v, FieldLoadContext& ctx) {
    if (!j.is_object()) return false;
    const TypeInfo& info = StructInfo<T>::Get();
    std::string outer = ctx.field;
    for (auto it = j.begin(); it != j.end(); ++it) {
      const FieldInfo* f = info.FindField(it.key());
      ctx.field = outer + "." + it.key();
      if (!f) {
        ctx.Error("unknown field");
        continue;
      }
      if (!f->load(&v, it.value(), ctx)) ctx.Error(Str("expects ", f->typeName));
    }
    ctx.field = outer;
    return true;
  }
  static void copy(const T& s, T& d, CloneContext& ctx) {
    for (auto& f : StructInfo<T>::Get().fields) f.copy(&s, &d, ctx);
  }
};

namespace detail {
// A hook counts as overridden unless &T::hook is exactly Behaviour's own (an inaccessible or
// ambiguous one counts as overridden, so it is still called).
template <class T>
constexpr uint8_t FrameHooksOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return kAllFrameHooks;
  } else {
    uint8_t m = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Behaviour::*)()>; }) m |= kHookFixedUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::Update), void (Behaviour::*)()>; }) m |= kHookUpdate;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Behaviour::*)()>; }) m |= kHookLateUpdate;
    return m;
  }
}

template <class T>
constexpr uint8_t ContactHooksOf() {
  if constexpr (!std::is_base_of_v<Behaviour, T>) {
    return kAllContactHooks;
  } else {
    using C = void (Behaviour::*)(const Collision&);
    using R = void (Behaviour::*)(Collider&);
    uint8_t m = 0;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionEnter), C>; }) m |= kHookCollisionEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionStay), C>; }) m |= kHookCollisionStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnCollisionExit), C>; }) m |= kHookCollisionExit;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerEnter), R>; }) m |= kHookTriggerEnter;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerStay), R>; }) m |= kHookTriggerStay;
    if constexpr (!requires { requires std::is_same_v<decltype(&T::OnTriggerExit), R>; }) m |= kHookTriggerExit;
    return m;
  }
}

template <class T, class Base>
TypeInfo& RegisterType(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  if constexpr (!std::is_same_v<Base, void>) {
    // Look-ups cast a component to its registered type statically, so the registered base
    // must be a real base class.
    static_assert(std::is_base_of_v<Base, T>, "SC_REGISTER: Base is not a base class of T");
  }
  TypeInfo& info = TypeRegistry::Add(name);
  if constexpr (!std::is_same_v<Base, void>) TypeRegistry::SetBase(info, &Base::StaticType());
  else TypeRegistry::SetBase(info, nullptr);
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
    info.factory = [] { return std::unique_ptr<Component>(new T()); };
  }
  info.cppType = &typeid(T);
  info.frameHooks = FrameHooksOf<T>();
  info.contactHooks = ContactHooksOf<T>();
  TypeBuilder<T> b(info);
  if (reflect) reflect(b);
  return info;
}
}  // namespace detail

}  // namespace sc

// Declares the reflection entry points inside a component class. `ScReflectedSelf` tells a
// class that registered itself from one that only inherits a registered base.
#define SC_OBJECT(T)                          \
 public:                                      \
  using ScReflectedSelf = T;                  \
  static const ::sc::TypeInfo& StaticType();  \
  const ::sc::TypeInfo& GetType() const override;

// Registers a component type with its base (use `void` for the root). The block after the
// macro fills the builder `t`. Must be used in the namespace of T.
#define SC_REGISTER(T, Base)                                                                        \
  static void sc_reflect_##T(::sc::TypeBuilder<T>& t);                                              \
  const ::sc::TypeInfo& T::StaticType() {                                                           \
    static ::sc::TypeInfo& info = ::sc::detail::RegisterType<T, Base>(#T, &sc_reflect_##T);         \
    return info;                                                                                    \
  }                                                                                                 \
  const ::sc::TypeInfo& T::GetType() const { return StaticType(); }                                 \
  [[maybe_unused]] static const bool sc_registered_##T = (T::StaticType(), true);                   \
  static void sc_reflect_##T([[maybe_unused]] ::sc::TypeBuilder<T>& t)

namespace sc {
namespace detail {
Object* TransformOf(GameObject* go);
}
template <class T>
bool FieldTraits<Ref<T>>::load(const Json& j, Ref<T>& v, FieldLoadContext& ctx) {
  constexpr bool isGameObject = std::is_same_v<T, GameObject>;
  constexpr bool isTransform = std::is_same_v<T, Transform>;
  constexpr bool isComponent = !isGameObject && std::is_base_of_v<Component, T>;
  detail::RefSlot slot;
  slot.ref = &v;
  slot.pick = [](GameObject* go) -> Object* {
    if (!go) return nullptr;
    if constexpr (isGameObject) return detail::GameObjectAsObject(go);
    else if constexpr (isTransform) return detail::TransformOf(go);
    else if constexpr (isComponent)
      return detail::FindComponentByCast(go, [](Component* c) { return dynamic_cast<T*>(c) != nullptr; });
    else return nullptr;
  };
  slot.set = [](void* ref, Object* o) {
    if constexpr (isGameObject || isComponent || isTransform) {
      *static_cast<Ref<T>*>(ref) = Ref<T>(static_cast<T*>(o));
    } else {
      *static_cast<Ref<T>*>(ref) = Ref<T>(dynamic_cast<T*>(o));
    }
  };
  // Only a field that holds the template object itself can wait for it: a component or a
  // transform has to be picked from the built tree.
  if constexpr (isGameObject) {
    slot.setDeferred = [](void* ref, std::shared_ptr<ObjectHandle> h) { *static_cast<Ref<T>*>(ref) = Ref<T>::FromHandle(std::move(h)); };
  }
  std::type_index assetType = (isGameObject || isComponent || isTransform) ? detail::GameObjectType() : std::type_index(typeid(T));
  return detail::ResolveRefSpec(j, assetType, ctx, slot);
}
}  // namespace sc
