#pragma once
// ABTestingManager: puts the player once and for good, at random, into the control group or one
// of the configured samples (facade property `abTestingManager`). A sample's full text is the
// A/B version, "-" and the trimmed name ("1-hardmode").
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class KXConfig;

class ABTestingManager : public BaseManager {
  SC_OBJECT(ABTestingManager)
 public:
  static inline const std::string CONTROL = "control";

  void Awake() override;
  void Start() override;

  // The player's sample; "" when no samples are configured.
  std::string GetPlayerSample();
  bool IsPlayerSample(const std::string& name);
  bool IsPlayerSampleContains(const std::string& name);
  std::string ConvertSample(const std::string& sample, bool allVersion = false) const;
  std::vector<std::string> GetABSamples() const;
  float GetABPercent() const;
  // Draws a sample unless one is stored.
  void GenerateSample();
  // The same with the uniform draw in [0, 1] given.
  void GenerateSample(float r);
  // A value is stored (the empty text included); nullopt deletes the stored sample.
  void SetSample(const std::optional<std::string>& sample);
  std::string GetSample() const;
  bool IsSample() const;

 private:
  const KXConfig* config() const;
  std::optional<std::string> _sample;
  std::map<std::string, bool> _results;
};

}  // namespace Oxvale::Brisklib
