/*
 * Plays clips on voices that each keep their own clock, with an OpenAL source attached when one is
 * available. Play and PlayOneShot go through StartVoice; Advance then moves the clocks and decides
 * when a voice ends, whether or not a device sounds it. SyncDevice afterwards pushes gain, pitch
 * and direction to the attached sources. Voices hold plain device names, so they must go through
 * StopVoice to return them to the pool.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AlApi.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace sc {

SC_REGISTER(AudioSource, Behaviour) {
  t.Field("clip", &AudioSource::clip);
  t.Field("volume", &AudioSource::volume);
  t.Field("pitch", &AudioSource::pitch);
  t.Field("loop", &AudioSource::loop);
  t.Field("spatialBlend", &AudioSource::spatialBlend);
  t.Field("minDistance", &AudioSource::minDistance);
  t.Field("maxDistance", &AudioSource::maxDistance);
  t.Field("playOnAwake", &AudioSource::playOnAwake);
}

namespace {
float Clamp01(float v) { return v > 0 ? std::min(v, 1.0f) : 0.0f; }  // NaN reads as 0

struct Mix {
  float gain = 1;            // volume × roll-off
  float pos[3] = {0, 0, 0};  // listener-relative OpenAL direction, scaled by the blend
};

Mix ComputeMix(const AudioSource& s) {
  Mix m;
  float blend = Clamp01(s.spatialBlend);
  float rolloff = 1;
  if (blend > 0 && s.transform()) {
    Vec3 offset = s.transform()->position() - AudioListener::earPosition();
    float d = glm::length(offset);
    // When maxDistance does not exceed minDistance, the sound cuts to roll-off 0 past minDistance
    // instead of dividing by zero or a negative range.
    if (d > s.minDistance)
      rolloff = s.maxDistance > s.minDistance ? Clamp01(1 - (d - s.minDistance) / (s.maxDistance - s.minDistance)) : 0.0f;
    // At the ear itself there is no direction to normalise, so pos stays zero and the sound is
    // centred.
    if (d > 1e-4f) {
      // Engine axes: x right, y up, z forward; OpenAL's listener looks down -z.
      Vec3 local = glm::inverse(AudioListener::earRotation()) * offset * (blend / d);
      m.pos[0] = local.x;
      m.pos[1] = local.y;
      m.pos[2] = -local.z;
    }
  }
  m.gain = Clamp01(s.volume) * (1 - blend + blend * rolloff);
  return m;
}

std::string OwnerName(const AudioSource& s) { return s.gameObject() ? s.gameObject()->name() : std::string("?"); }
}  // namespace

AudioSource::AudioSource() { audio_detail::RegisterSource(this); }

AudioSource::~AudioSource() {
  // Returns the device voices to the pool before the source drops out of the backend's list.
  Stop();
  audio_detail::UnregisterSource(this);
}

float AudioSource::Pitch() const {
  // std::clamp does not filter out NaN, so it is caught first. Zero and negative pitches become
  // kMinPitch, so the clocks always run forward.
  if (std::isnan(pitch)) return 1;
  return std::clamp(pitch, kMinPitch, kMaxPitch);
}

float AudioSource::EffectiveGain() const { return ComputeMix(*this).gain; }

void AudioSource::SyncVoice(Voice& v, float gain, const float pos[3], float p) {
  if (!v.device) return;
  alSourcef(v.device, AL_GAIN, gain);
  alSourcef(v.device, AL_PITCH, p);
  alSource3f(v.device, AL_POSITION, pos[0], pos[1], pos[2]);
  alSourcei(v.device, AL_LOOPING, v.loop ? AL_TRUE : AL_FALSE);
}

void AudioSource::StartVoice(Voice& v, AudioClip* c, bool loopVoice, float scale) {
  v.clip = Ref<AudioClip>(c);
  v.position = 0;
  v.loop = loopVoice;
  v.volumeScale = scale > 0 ? scale : 0.0f;
  // Active before a device voice is sought: if none is free or the upload fails, the clock still
  // runs and the sound ends on time, unheard.
  v.active = true;
  v.device = audio_detail::AcquireVoice();
  if (!v.device) return;
  uint32_t buf = audio_detail::BufferFor(*c);
  if (!buf) {
    audio_detail::ReleaseVoice(v.device);
    v.device = 0;
    return;
  }
  alSourcei(v.device, AL_BUFFER, ALint(buf));
  // Set before playing, because a recycled voice still carries the gain, pitch and looping of its
  // previous sound.
  Mix m = ComputeMix(*this);
  SyncVoice(v, m.gain * v.volumeScale, m.pos, Pitch());
  if (!paused_) alSourcePlay(v.device);
}

void AudioSource::StopVoice(Voice& v) {
  if (v.device) audio_detail::ReleaseVoice(v.device);
  // Zeroed so that a second StopVoice cannot put the same name in the free list twice.
  v.device = 0;
  v.active = false;
  v.position = 0;
  v.clip = Ref<AudioClip>();
}

void AudioSource::Play() {
  AudioClip* c = clip.get();
  if (!c) {
    Log::Debug(Str("AudioSource on '", OwnerName(*this), "': Play without a clip"));
    return;
  }
  // Stopped before UnPause, so the old main sound is not briefly resumed. One-shots paused along
  // with it do resume.
  StopVoice(main_);
  UnPause();
  StartVoice(main_, c, loop, 1);
}

void AudioSource::PlayOneShot(AudioClip* c, float volumeScale) {
  if (!c) {
    Log::Warning(Str("AudioSource on '", OwnerName(*this), "': PlayOneShot without a clip"));
    return;
  }
  std::erase_if(shots_, [](const Voice& v) { return !v.active; });
  if (int(shots_.size()) >= kMaxOneShots) {
    // Erasing a Voice does not give back its device name, so it is stopped first. The front is the
    // oldest, as new shots are appended.
    StopVoice(shots_.front());
    shots_.erase(shots_.begin());
  }
  shots_.emplace_back();
  StartVoice(shots_.back(), c, false, volumeScale);
}

void AudioSource::Pause() {
  // Pausing an idle source does nothing, so a one-shot started later is not held back.
  if (paused_ || voiceCount() == 0) return;
  paused_ = true;
  if (main_.device) alSourcePause(main_.device);
  for (Voice& v : shots_)
    if (v.device) alSourcePause(v.device);
}

void AudioSource::UnPause() {
  if (!paused_) return;
  paused_ = false;
  // alSourcePlay resumes a paused OpenAL source where it stopped, and starts one that StartVoice
  // left unplayed from its beginning.
  if (main_.device) alSourcePlay(main_.device);
  for (Voice& v : shots_)
    if (v.device) alSourcePlay(v.device);
}

void AudioSource::Stop() {
  StopVoice(main_);
  for (Voice& v : shots_) StopVoice(v);
  shots_.clear();
  paused_ = false;
}

bool AudioSource::isPlaying() const { return !paused_ && voiceCount() > 0; }

int AudioSource::voiceCount() const {
  int n = main_.active ? 1 : 0;
  for (const Voice& v : shots_) n += v.active ? 1 : 0;
  return n;
}

float AudioSource::time() const { return main_.active ? float(main_.position) : 0.0f; }

void AudioSource::SetTime(float seconds) {
  AudioClip* c = main_.clip.get();
  if (!main_.active || !c) return;
  float len = c->length();
  // Written as a negation so that NaN also becomes 0.
  if (!(seconds > 0)) seconds = 0;
  // Lands one frame before the end, so the position stays inside the clip: a 1 s clip at 1000 Hz
  // is limited to 0.999.
  if (seconds >= len) seconds = std::max(0.0f, len - 1.0f / float(c->frequency()));
  main_.position = seconds;
  if (main_.device) alSourcef(main_.device, AL_SEC_OFFSET, seconds);
}

void AudioSource::OnEnable() {
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Advance(double dt) {
  // A new clip replaces what the main voice played.
  if (main_.active && main_.clip.get() != clip.get()) StopVoice(main_);
  main_.loop = loop;
  if (paused_ || !(dt > 0)) return;
  const double step = dt * double(Pitch());
  auto advance = [&](Voice& v) {
    if (!v.active) return;
    AudioClip* c = v.clip.get();
    double len = c ? double(c->length()) : 0.0;
    // Also keeps a zero length from reaching fmod below.
    if (len <= 0) {
      StopVoice(v);
      return;
    }
    v.position += step;
    if (v.position < len) return;
    // Keeps the overshoot so the loop stays in time: in a 2 s clip, 1.9 plus a step of 0.3 wraps
    // to 0.2.
    if (v.loop) v.position = std::fmod(v.position, len);
    else StopVoice(v);
  };
  advance(main_);
  for (Voice& v : shots_) advance(v);
  // Finished shots are erased after the loop, since erasing inside it would invalidate the
  // iteration.
  std::erase_if(shots_, [](const Voice& v) { return !v.active; });
}

void AudioSource::SyncDevice() {
  if (!Audio::hasDevice()) return;
  Mix m = ComputeMix(*this);
  float p = Pitch();
  SyncVoice(main_, m.gain * main_.volumeScale, m.pos, p);
  for (Voice& v : shots_) SyncVoice(v, m.gain * v.volumeScale, m.pos, p);
}

void AudioSource::ReleaseDeviceVoices() {
  // The names are dropped without ReleaseVoice, because Audio::Close deletes the whole pool
  // itself.
  main_.device = 0;
  for (Voice& v : shots_) v.device = 0;
}

void AudioSource::StopClip(const AudioClip* c) {
  if (main_.active && main_.clip.get() == c) StopVoice(main_);
  for (Voice& v : shots_)
    if (v.active && v.clip.get() == c) StopVoice(v);
  std::erase_if(shots_, [](const Voice& v) { return !v.active; });
}

}  // namespace sc
