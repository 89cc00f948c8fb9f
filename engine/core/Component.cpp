/*
 * Answers a component's queries through its GameObject, with null, empty or false results while it
 * has none, and hands a behaviour's enable changes, waits and delayed calls to the current World.
 */
#include "engine/core/Component.h"

#include <typeinfo>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace sc {

SC_REGISTER(Component, void) {}
SC_REGISTER(Behaviour, Component) {}

Transform* Component::transform() const { return go_ ? go_->transform() : nullptr; }

const std::string& Component::tag() const {
  static const std::string empty;
  return go_ ? go_->tag() : empty;
}

bool Component::CompareTag(const std::string& t) const { return go_ && go_->CompareTag(t); }

Behaviour::~Behaviour() = default;

void Behaviour::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  World::Current().OnBehaviourEnabledChanged(this);
}

bool Behaviour::isActiveAndEnabled() const {
  return enabled_ && gameObject() && gameObject()->activeInHierarchy() && !gameObject()->isTemplate();
}

namespace {
// A class that did not register itself inherits its base's GetType, so the table's C++ type
// differs from the object's real one. Null then makes the callers report every hook, so that no
// override is missed.
const TypeInfo* OwnType(const Behaviour& b) {
  const TypeInfo& t = b.GetType();
  return t.cppType && *t.cppType == typeid(b) ? &t : nullptr;
}
}  // namespace

uint8_t Behaviour::frameHooks() const {
  const TypeInfo* t = OwnType(*this);
  return t ? t->frameHooks : uint8_t(kAllFrameHooks);
}

uint8_t Behaviour::contactHooks() const {
  const TypeInfo* t = OwnType(*this);
  return t ? t->contactHooks : uint8_t(kAllContactHooks);
}

CoroutineId Behaviour::StartCoroutine(Task task) { return World::Current().StartCoroutine(this, std::move(task)); }
void Behaviour::StopCoroutine(CoroutineId id) { World::Current().StopCoroutine(id); }
// Waits of an older generation never resume, so raising the number drops them all without a
// search.
void Behaviour::StopAllCoroutines() { ++coGeneration_; }
CoroutineId Behaviour::Invoke(float delay, std::function<void()> fn, bool unscaled) {
  return World::Current().Invoke(this, delay, std::move(fn), unscaled);
}

}  // namespace sc
