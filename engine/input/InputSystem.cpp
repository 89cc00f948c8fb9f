// Moves the pointer events queued since the last frame into the frame, first thing each frame.
#include "engine/core/EngineSystem.h"
#include "engine/input/Pointer.h"

namespace sc {

class InputSystem : public EngineSystem {
 public:
  const char* name() const override { return "Input"; }
  int order() const override { return SystemOrder::Input; }
  void Init(const EngineConfig&) override { Input::Reset(); }
  bool PollEvents() override {
    Input::BeginFrame();
    return true;
  }
  void Shutdown() override { Input::Reset(); }
};
SC_REGISTER_SYSTEM(InputSystem);

}  // namespace sc
