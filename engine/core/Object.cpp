#include "engine/core/Object.h"

namespace sc {
namespace {
int g_nextInstanceId = 1;
}

Object::Object() : id_(g_nextInstanceId++), handle_(std::make_shared<ObjectHandle>()) { handle_->ptr = this; }

Object::~Object() { handle_->ptr = nullptr; }

}  // namespace sc
