// Haptic presets: strength thresholds, throttle keys, switches.
#include <gtest/gtest.h>

#include "ServicesFixture.h"
#include "services/VibrationManager.h"

namespace Oxvale::Brisklib::test {

TEST_F(ServicesTest, SmartImpactPicksThePresetByStrictThresholds) {
  Launch();
  VibrationManager* v = kx()->vibrationManager.get();
  ASSERT_NE(v, nullptr);
  struct Case {
    float impact;
    const char* preset;
  };
  // A value equal to a threshold falls to the weaker preset: 0.67 is heavy but 0.66 is medium, and
  // 0.34 is medium but 0.33 is light.
  for (Case c : {Case{0.9f, "HeavyImpact"}, Case{0.67f, "HeavyImpact"}, Case{0.66f, "MediumImpact"}, Case{0.5f, "MediumImpact"},
                 Case{0.34f, "MediumImpact"}, Case{0.33f, "LightImpact"}, Case{0.0f, "LightImpact"}}) {
    SCOPED_TRACE(c.impact);
    Frame(3);  // past every throttle
    sc::LogCapture log;
    v->SmartImpact(c.impact, 0.03f, "");
    EXPECT_EQ(log.Count(std::string("[Haptics] ") + c.preset), 1);
    // The total over all presets is also one, so no second preset fired along with the expected
    // one.
    EXPECT_EQ(log.Count("[Haptics] "), 1);
  }
}

TEST_F(ServicesTest, HapticsThrottlePerPresetAndKey) {
  Launch();
  VibrationManager* v = kx()->vibrationManager.get();
  sc::LogCapture log;
  v->HeavyImpact(0.03f, "");
  v->LightImpact(0.03f, "");
  // Same preset and same key within 0.03 s, so this call is swallowed. The next one differs only
  // by its key and passes, which makes two heavy impacts.
  v->HeavyImpact(0.03f, "");
  v->HeavyImpact(0.03f, "enemy7");
  EXPECT_EQ(log.Count("[Haptics] HeavyImpact"), 2);
  EXPECT_EQ(log.Count("[Haptics] LightImpact"), 1);
  Frame(2);
  v->HeavyImpact(0.03f, "");
  EXPECT_EQ(log.Count("[Haptics] HeavyImpact"), 3);
}

TEST_F(ServicesTest, HapticsObeyTheConfigurationAndTheStoredToggle) {
  Launch();
  VibrationManager* v = kx()->vibrationManager.get();
  sc::LogCapture log;
  data()->SetVibration(false);
  v->SoftImpact(0.03f, "");
  data()->SetVibration(true);
  kx()->kxConfig->Vibration = false;
  v->Success(0.03f, "");
  EXPECT_EQ(log.Count("[Haptics] "), 0);
  kx()->kxConfig->Vibration = true;
  // No frame has run since the blocked SoftImpact above. This one still fires, so a call stopped
  // by a switch does not use up its throttle.
  v->SoftImpact(0.03f, "");
  v->Selection(0.03f, "");
  v->Warning(0.03f, "");
  v->Failure(0.03f, "");
  v->RigidImpact(0.03f, "");
  v->MediumImpact(0.03f, "");
  EXPECT_EQ(log.Count("[Haptics] "), 6);
}

}  // namespace Oxvale::Brisklib::test
