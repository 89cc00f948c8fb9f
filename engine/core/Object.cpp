/*
 * Gives each object a process-wide id and a shared handle that points back to it, and clears that
 * pointer on destruction so that references read null.
 */
#include "engine/core/Object.h"

namespace sc {
namespace {
int g_nextInstanceId = 1;
DeferredLoader g_deferredLoader = nullptr;
}  // namespace

void SetDeferredLoader(DeferredLoader loader) { g_deferredLoader = loader; }

Object* ResolveDeferred(std::shared_ptr<ObjectHandle>& h) {
  if (!h || !h->deferred) return h ? h->ptr : nullptr;
  std::shared_ptr<ObjectHandle> own = g_deferredLoader ? g_deferredLoader(*h) : nullptr;
  // A failed load leaves null here, so the same reference does not try again.
  h = std::move(own);
  return h ? h->ptr : nullptr;
}

Object::Object() : id_(g_nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) { handle_->ptr = this; }

Object::~Object() { MarkDestroyed(); }

}  // namespace sc
