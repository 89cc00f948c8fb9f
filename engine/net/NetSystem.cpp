// Delivers web completions at the start of each frame and drops what is in flight at shutdown.
#include "engine/core/EngineSystem.h"
#include "engine/net/WebClient.h"

namespace sc {

class NetSystem : public EngineSystem {
 public:
  const char* name() const override { return "Net"; }
  int order() const override { return SystemOrder::Net; }
  bool PollEvents() override {
    WebClient::Main().Poll();
    return true;
  }
  // Requests started during the quit notification are dropped too: nothing runs after this.
  void Shutdown() override { WebClient::ReleaseMain(); }
};
SC_REGISTER_SYSTEM(NetSystem);

}  // namespace sc
