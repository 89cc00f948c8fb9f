#pragma once
// AudioSource: plays clips at its transform. One main voice (Play, with loop) plus overlapping
// one-shots (PlayOneShot), all sharing the source's volume, pitch and place. Gain is
// volume × a linear roll-off from 1 at minDistance to 0 at maxDistance from the listener,
// blended with 1 by spatialBlend (0: heard the same everywhere, 1: fully 3D). Pitch scales
// speed and duration together, like a tape. Sources advance in the audio system's Update on
// unscaled time (sounds carry on at time scale 0) and stop when disabled or destroyed.
// Main thread only.
#include <cstdint>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace sc {

class AudioSource : public Behaviour {
  SC_OBJECT(AudioSource)
 public:
  AudioSource();
  ~AudioSource() override;

  Ref<AudioClip> clip;       // changing it stops the main voice
  float volume = 1;          // 0..1
  float pitch = 1;           // speed factor, clamped to [kMinPitch, kMaxPitch]
  bool loop = false;
  float spatialBlend = 0;    // 0..1
  float minDistance = 1;
  float maxDistance = 500;
  bool playOnAwake = true;   // plays `clip` whenever the source becomes enabled

  static constexpr float kMinPitch = 0.05f;
  static constexpr float kMaxPitch = 4.0f;
  static constexpr int kMaxOneShots = 16;  // the oldest one-shot makes room beyond this

  // Plays `clip` from the start (restarting it if playing; clears a pause).
  void Play();
  // Plays `c` once over whatever else this source plays, at volume × volumeScale. On a paused
  // source it waits, paused, for UnPause.
  void PlayOneShot(AudioClip* c, float volumeScale = 1);
  // Pauses every voice of the source / resumes them where they were.
  void Pause();
  void UnPause();
  // Stops every voice, one-shots included.
  void Stop();

  // Some voice of this source plays and the source is not paused.
  bool isPlaying() const;
  bool isPaused() const { return paused_; }
  // Position of the main voice in its clip, seconds (0 when it does not play).
  float time() const;
  void SetTime(float seconds);
  // Voices sounding or paused (main + one-shots).
  int voiceCount() const;
  // The gain this source is mixed at now (volume × roll-off), for tools and tests.
  float EffectiveGain() const;

  void OnEnable() override;
  void OnDisable() override;

  // Audio system, once per frame: advance the clocks by `dt` unscaled seconds, then update the
  // device voices (gain, pitch, direction).
  void Advance(double dt);
  void SyncDevice();
  // Backend: the device is closing, forget its voices (clocks go on silently).
  void ReleaseDeviceVoices();
  // Backend: `c` is being destroyed; stop every voice playing it.
  void StopClip(const AudioClip* c);

 private:
  struct Voice {
    Ref<AudioClip> clip;
    double position = 0;     // seconds into the clip
    float volumeScale = 1;
    bool loop = false;
    bool active = false;
    uint32_t device = 0;     // OpenAL source, 0 when silent
  };
  void StartVoice(Voice& v, AudioClip* c, bool loopVoice, float scale);
  void StopVoice(Voice& v);
  void SyncVoice(Voice& v, float gain, const float pos[3], float p);
  float Pitch() const;

  Voice main_;
  std::vector<Voice> shots_;
  bool paused_ = false;
};

}  // namespace sc
