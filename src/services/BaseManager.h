#pragma once
// BaseManager: base of every service component of the publisher library. Services reach the
// facade and the cross-promotion box through class-wide references that read null once the
// object is gone. Destruction clean-up runs only when the application is not quitting.
#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class KXManager;
class Ads;

class BaseManager : public sc::Behaviour {
  SC_OBJECT(BaseManager)
 public:
  // The facade; set once when it is created.
  static sc::Ref<KXManager> KXMANAGER;
  // The cross-promotion box; set by that component.
  static sc::Ref<Ads> CROSSPROMO;

  bool isQuitting = false;

  KXManager* kxManager() const;
  void SetKxManager(KXManager* m);
  sc::Ref<Ads> crossPromo() const { return CROSSPROMO; }
  void SetCrossPromo(sc::Ref<Ads> a) { CROSSPROMO = std::move(a); }

  void OnApplicationQuit() override;
  void OnDestroy() override;
  virtual void OnDestroyNotQuitting() {}
};

}  // namespace Oxvale::Brisklib
