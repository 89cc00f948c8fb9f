#pragma once
// Measurement partners: MmpManager (facade property `mmpManager`) starts its partners when the
// ad mediation SDK is initialised and forwards named events to them. The attribution partner
// also fills the attribution record every analytics session carries.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/AnalyticsManager.h"
#include "services/BaseManager.h"
#include "engine/platform/OutsideSdks.h"
#include "services/KXMeasurementService.h"

namespace Oxvale::Brisklib {

class MmpBaseManager : public BaseManager {
  SC_OBJECT(MmpBaseManager)
 public:
  virtual void Init() {}
  // True when the partner has started and took the event.
  virtual bool SendEvent(const std::string&) { return false; }
  virtual void SetConsent(bool) {}
};

class AttributionManager : public MmpBaseManager {
  SC_OBJECT(AttributionManager)
 public:
  // The partner's name as the session record shows it (lower case key, upper case "mmp").
  static std::string PartnerName();

  std::shared_ptr<AttributionData> attributionData = std::make_shared<AttributionData>();

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void Init() override;
  bool SendEvent(const std::string& eventName) override;
  void SetConsent(bool consent) override;
  // Fills the record from a deferred deep-link answer; absent keys leave their fields alone.
  void FillAttribution(const std::map<std::string, std::string>& answer);
  bool started() const { return _sdk != nullptr; }

 private:
  sc::Attribution* _sdk = nullptr;
  bool _revenueSubscribed = false;
};

class MmpManager : public KXMeasurementService {
  SC_OBJECT(MmpManager)
 public:
  sc::Ref<AttributionManager> attributionManager;

  void Awake() override;
  void Init();
  bool SendEvent(const std::string& eventName) override;
  void SetConsent(bool consent);
  const std::vector<sc::Ref<MmpBaseManager>>& mmps() const { return _mmps; }

 private:
  std::vector<sc::Ref<MmpBaseManager>> _mmps;
};

}  // namespace Oxvale::Brisklib
