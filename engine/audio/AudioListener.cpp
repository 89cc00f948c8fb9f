/*
 * Keeps the enabled listeners in order of enabling, so the last one supplies the ear position and
 * rotation, and disabling it hands hearing back to the one before.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"

namespace sc {

SC_REGISTER(AudioListener, Behaviour) {}

namespace {
// Never destroyed, so listeners freed during static destruction still find it.
std::vector<AudioListener*>& Enabled() {
  static auto* v = new std::vector<AudioListener*>();
  return *v;
}
float g_volume = 1;
}  // namespace

AudioListener::~AudioListener() { std::erase(Enabled(), this); }

// Removing first keeps each listener in the list once and moves a re-enabled one to the back.
void AudioListener::OnEnable() {
  std::erase(Enabled(), this);
  Enabled().push_back(this);
}
void AudioListener::OnDisable() { std::erase(Enabled(), this); }

AudioListener* AudioListener::current() { return Enabled().empty() ? nullptr : Enabled().back(); }

Vec3 AudioListener::earPosition() {
  AudioListener* l = current();
  return l ? l->transform()->position() : Vec3(0, 0, 0);
}
Quat AudioListener::earRotation() {
  AudioListener* l = current();
  return l ? l->transform()->rotation() : Quat(1, 0, 0, 0);
}

// NaN fails the comparison and gives 0.
void AudioListener::SetVolume(float v) { g_volume = v > 0 ? std::min(v, 1.0f) : 0.0f; }
float AudioListener::volume() { return g_volume; }

}  // namespace sc
