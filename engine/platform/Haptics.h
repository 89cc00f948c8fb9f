#pragma once
// Haptic presets as the game names them. Windowed with a game controller attached, a preset is
// played as a rumble of a preset strength and length; otherwise it is a debug log line. Main
// thread only; Play returns at once.
namespace sc {

enum class HapticPreset {
  Selection = 0,
  Success = 1,
  Warning = 2,
  Failure = 3,
  LightImpact = 4,
  MediumImpact = 5,
  HeavyImpact = 6,
  RigidImpact = 7,
  SoftImpact = 8,
};

struct RumblePattern {
  float lowFrequency;   // 0..1, the heavy motor
  float highFrequency;  // 0..1, the light motor
  int milliseconds;
};

class Haptics {
 public:
  static void Play(HapticPreset preset);
  static const char* Name(HapticPreset preset);
  static RumblePattern Pattern(HapticPreset preset);
  // True when a controller that can rumble is attached (windowed only).
  static bool rumbleAvailable();

  // Called by the platform system.
  static void Configure(bool windowed);
  static void Shutdown();
};

}  // namespace sc
