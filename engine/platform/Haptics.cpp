/*
 * Plays haptic presets as short rumbles on an SDL game controller. Play takes the strengths from
 * Pattern and the device from Controller, which starts SDL's controller subsystem on demand and
 * looks for another device after an unplug. Without a usable device a preset ends as a debug log
 * line. Configure has to enable rumble first, and Shutdown releases what Controller acquired.
 */
#include "engine/platform/Haptics.h"

#include "engine/render/SdlApi.h"

#include "engine/core/Log.h"

namespace sc {

namespace {
struct HapticsState {
  // Also cleared by Controller when the subsystem fails to start; Configure(true) allows another
  // attempt.
  bool windowed = false;
  // True while a subsystem reference is held that Shutdown has to give back.
  bool subsystem = false;
  SDL_GameController* controller = nullptr;
};
HapticsState& S() {
  static HapticsState s;
  return s;
}

SDL_GameController* Controller() {
  auto& s = S();
  if (!s.windowed || !SDL_WasInit(SDL_INIT_VIDEO)) return nullptr;
  if (!s.subsystem) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
      Log::Debug(Str("[Haptics] no game controller support: ", SDL_GetError()));
      s.windowed = false;  // do not try again at every call
      return nullptr;
    }
    s.subsystem = true;
  }
  // The handle of an unplugged controller stays allocated until closed, so it is released before
  // the search below.
  if (s.controller && !SDL_GameControllerGetAttached(s.controller)) {
    SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
  }
  // Takes the first joystick that SDL knows as a game controller. A failed open leaves null, so
  // the loop goes on to the next one.
  if (!s.controller)
    for (int i = 0; i < SDL_NumJoysticks() && !s.controller; ++i)
      if (SDL_IsGameController(i)) s.controller = SDL_GameControllerOpen(i);
  return s.controller;
}
}  // namespace

const char* Haptics::Name(HapticPreset p) {
  switch (p) {
    case HapticPreset::Selection: return "Selection";
    case HapticPreset::Success: return "Success";
    case HapticPreset::Warning: return "Warning";
    case HapticPreset::Failure: return "Failure";
    case HapticPreset::LightImpact: return "LightImpact";
    case HapticPreset::MediumImpact: return "MediumImpact";
    case HapticPreset::HeavyImpact: return "HeavyImpact";
    case HapticPreset::RigidImpact: return "RigidImpact";
    case HapticPreset::SoftImpact: return "SoftImpact";
  }
  return "Unknown";
}

RumblePattern Haptics::Pattern(HapticPreset p) {
  // Impacts scale with weight; rigid is short and sharp (light motor), soft long and dull.
  switch (p) {
    case HapticPreset::Selection: return {0.0f, 0.25f, 15};
    case HapticPreset::Success: return {0.2f, 0.5f, 60};
    case HapticPreset::Warning: return {0.4f, 0.5f, 90};
    case HapticPreset::Failure: return {0.7f, 0.6f, 140};
    case HapticPreset::LightImpact: return {0.15f, 0.35f, 25};
    case HapticPreset::MediumImpact: return {0.45f, 0.5f, 40};
    case HapticPreset::HeavyImpact: return {0.9f, 0.7f, 60};
    case HapticPreset::RigidImpact: return {0.1f, 0.9f, 20};
    case HapticPreset::SoftImpact: return {0.5f, 0.1f, 70};
  }
  // Reached only by a value outside the enum; zero strength and duration mean no rumble.
  return {0, 0, 0};
}

bool Haptics::rumbleAvailable() {
  // Not a pure query: this may start the subsystem and open a controller.
  SDL_GameController* c = Controller();
  return c && SDL_GameControllerHasRumble(c);
}

void Haptics::Play(HapticPreset preset) {
  RumblePattern r = Pattern(preset);
  SDL_GameController* c = Controller();
  // Strengths must stay within 0 to 1 to fit SDL's 16-bit range: 0.5 becomes 32767. SDL returns 0
  // on success, so a controller that cannot rumble falls through to the log line.
  if (c && SDL_GameControllerRumble(c, Uint16(r.lowFrequency * 0xFFFF), Uint16(r.highFrequency * 0xFFFF), Uint32(r.milliseconds)) == 0)
    return;
  Log::Debug(Str("[Haptics] ", Name(preset), " (no rumble device)"));
}

void Haptics::Configure(bool windowed) { S().windowed = windowed; }

void Haptics::Shutdown() {
  auto& s = S();
  // After the window's SDL_Quit the controller is already gone.
  if (s.controller && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_GameControllerClose(s.controller);
  // Dropped even when the close was skipped, since the pointer is stale after SDL_Quit. The
  // subsystem goes last because closing a controller needs it running.
  s.controller = nullptr;
  if (s.subsystem && SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.subsystem = false;
}

}  // namespace sc
