#pragma once
// Internal to engine/audio: what sources, listeners and clips ask of the OpenAL backend.
// Every function is a no-op (or returns 0) while no device is open.
#include <cstdint>

namespace sc {
class AudioClip;
class AudioSource;

namespace audio_detail {

// A free OpenAL source name, or 0 when none is left or no device is open.
uint32_t AcquireVoice();
void ReleaseVoice(uint32_t voice);
// The clip's device buffer, uploaded on first use; 0 without a device.
uint32_t BufferFor(AudioClip& clip);
// Called from ~AudioClip: stops voices still playing it and frees its buffer.
void ForgetClip(AudioClip* clip);

// Every AudioSource alive, so the system can advance them and the backend can reclaim voices.
void RegisterSource(AudioSource* s);
void UnregisterSource(AudioSource* s);

}  // namespace audio_detail
}  // namespace sc
