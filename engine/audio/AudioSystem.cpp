// The OpenAL backend (device, voice pool, clip buffers) and the system that advances every
// source once per frame, after the behaviours' Update.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/AlApi.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Log.h"

namespace sc {

namespace {

// OpenAL Soft mixes at most 256 sources by default; leave room for other users of the device.
constexpr size_t kMaxVoices = 128;

// State shared by the whole backend. device and context are both set while something mixes and
// both null when silent. freeVoices is the idle part of allVoices, and buffered lists the clips
// whose deviceBuffer must be cleared on closing. sources and paused do not belong to the device
// and outlive a Close.
struct Backend {
  AudioBackend kind = AudioBackend::Silent;
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT render = nullptr;
  LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
  LPALCDEVICERESUMESOFT resumeDevice = nullptr;
  std::vector<ALuint> allVoices;
  std::vector<ALuint> freeVoices;
  std::vector<AudioClip*> buffered;
  std::vector<AudioSource*> sources;
  bool paused = false;
  bool warnedVoices = false;
};

// Never destroyed: clips cached in static storage may be freed after everything else.
Backend& B() {
  static Backend* b = new Backend();
  return *b;
}

// Expects b.device to be open already. On failure it closes that device and nulls both pointers,
// so callers have only their own extras to undo.
bool OpenContext(Backend& b, const ALCint* attrs, const char* what) {
  b.context = alcCreateContext(b.device, attrs);
  if (!b.context || !alcMakeContextCurrent(b.context)) {
    Log::Warning(Str("audio: cannot create an OpenAL context on the ", what, "; running silent"));
    if (b.context) alcDestroyContext(b.context);
    alcCloseDevice(b.device);
    b.context = nullptr;
    b.device = nullptr;
    return false;
  }
  // Sources compute their own roll-off and spatial blend, so OpenAL only pans and mixes.
  alDistanceModel(AL_NONE);
  alDopplerFactor(0.0f);
  // Applied at once, so sounds started before the first Update already have the master volume.
  alListenerf(AL_GAIN, AudioListener::volume());
  // Without the extension both pointers stay null, which is why they are tested before each use.
  if (alcIsExtensionPresent(b.device, "ALC_SOFT_pause_device")) {
    b.pauseDevice = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(b.device, "alcDevicePauseSOFT"));
    b.resumeDevice = reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(b.device, "alcDeviceResumeSOFT"));
  }
  return true;
}

bool OpenDevice(Backend& b) {
  b.device = alcOpenDevice(nullptr);
  if (!b.device) {
    Log::Warning("audio: no output device could be opened; running silent");
    return false;
  }
  return OpenContext(b, nullptr, "output device");
}

bool OpenLoopback(Backend& b) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
    Log::Warning("audio: OpenAL has no loopback rendering (ALC_SOFT_loopback); running silent");
    return false;
  }
  // Looked up with a null device, because these functions are needed before a loopback device
  // exists.
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported =
      reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  b.render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  b.device = open ? open(nullptr) : nullptr;
  // Format support can only be asked of an open device, so a failure here may have one to close.
  if (!b.device || !b.render || !supported || !supported(b.device, Audio::kLoopbackRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    Log::Warning("audio: cannot open an OpenAL loopback device for float stereo; running silent");
    if (b.device) alcCloseDevice(b.device);
    b.device = nullptr;
    b.render = nullptr;
    return false;
  }
  // Plain stereo panning (no HRTF), so levels are predictable.
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                          ALC_FREQUENCY, Audio::kLoopbackRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
  if (!OpenContext(b, attrs, "loopback device")) {
    b.render = nullptr;
    return false;
  }
  return true;
}

}  // namespace

namespace audio_detail {

// Reuses an idle voice if there is one, otherwise grows the pool by one up to kMaxVoices. A result
// of 0 is normal for callers: the sound then runs on its clock alone.
uint32_t AcquireVoice() {
  Backend& b = B();
  if (!b.context) return 0;
  if (!b.freeVoices.empty()) {
    ALuint v = b.freeVoices.back();
    b.freeVoices.pop_back();
    return v;
  }
  ALuint v = 0;
  if (b.allVoices.size() < kMaxVoices) {
    // Clears an earlier error, so the check below speaks only for alGenSources.
    alGetError();
    alGenSources(1, &v);
    if (alGetError() != AL_NO_ERROR) v = 0;
  }
  if (!v) {
    if (!b.warnedVoices) Log::Warning(Str("audio: all ", b.allVoices.size(), " voices are busy; extra sounds play silently"));
    // Logged once per opened device, as Close resets the flag; otherwise each further sound would
    // repeat it.
    b.warnedVoices = true;
    return 0;
  }
  // Positions are taken relative to the listener, which is what ComputeMix supplies. ReleaseVoice
  // leaves this setting alone, so it is needed only when the voice is created.
  alSourcei(v, AL_SOURCE_RELATIVE, AL_TRUE);
  b.allVoices.push_back(v);
  return v;
}

void ReleaseVoice(uint32_t voice) {
  Backend& b = B();
  if (!voice || !b.context) return;
  // Stopped first, because OpenAL does not let the buffer of a playing source be changed.
  // Detaching it then allows the clip's buffer to be deleted while the voice sits idle.
  alSourceStop(voice);
  alSourcei(voice, AL_BUFFER, 0);
  b.freeVoices.push_back(voice);
}

uint32_t BufferFor(AudioClip& clip) {
  Backend& b = B();
  if (!b.context) return 0;
  if (clip.deviceBuffer) return clip.deviceBuffer;
  // Checked before data(), so an empty clip creates no buffer.
  if (clip.samples() == 0) return 0;
  ALuint buf = 0;
  alGetError();
  alGenBuffers(1, &buf);
  // For a deferred clip, data() reads the samples from disk here, on the first play with a device.
  // The size is in bytes: one second of 44100 Hz mono is 88200.
  alBufferData(buf, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.data().data(),
               ALsizei(clip.data().size() * sizeof(int16_t)), clip.frequency());
  if (alGetError() != AL_NO_ERROR) {
    Log::Warning(Str("audio: cannot upload clip '", clip.name(), "' to the device"));
    alDeleteBuffers(1, &buf);
    return 0;
  }
  clip.deviceBuffer = buf;
  b.buffered.push_back(&clip);
  return buf;
}

void ForgetClip(AudioClip* clip) {
  Backend& b = B();
  // Voices go first, since OpenAL refuses to delete a buffer that is still attached to a source.
  for (AudioSource* s : b.sources) s->StopClip(clip);
  if (clip->deviceBuffer && b.context) {
    ALuint buf = clip->deviceBuffer;
    alDeleteBuffers(1, &buf);
  }
  clip->deviceBuffer = 0;
  // Close walks this list and writes to each clip, so a destroyed clip must not stay in it.
  std::erase(b.buffered, clip);
}

void RegisterSource(AudioSource* s) { B().sources.push_back(s); }
void UnregisterSource(AudioSource* s) { std::erase(B().sources, s); }

}  // namespace audio_detail

bool Audio::Open(AudioBackend kind) {
  // Every opening starts from the silent state, even when the same kind is requested again.
  Close();
  Backend& b = B();
  bool ok = false;
  std::string why;
  // The OpenAL library is loaded only when something is to mix, so a silent run does not need it.
  if (kind != AudioBackend::Silent && !al::Load(why)) {
    Log::Warning(Str("audio: OpenAL could not be loaded (", why, "); running silent"));
    b.kind = AudioBackend::Silent;
    return false;
  }
  switch (kind) {
    case AudioBackend::Silent:
      Log::Info("audio: no output device requested; running silent");
      break;
    case AudioBackend::Device:
      ok = OpenDevice(b);
      break;
    case AudioBackend::Loopback:
      ok = OpenLoopback(b);
      break;
  }
  b.kind = ok ? kind : AudioBackend::Silent;
  // A pause set before opening is carried over to the new device, which would otherwise start
  // mixing at once.
  if (ok && b.paused && b.pauseDevice) b.pauseDevice(b.device);
  return ok;
}

void Audio::Close() {
  Backend& b = B();
  if (!b.device) return;
  // Sources forget their names before these are deleted; otherwise a later Stop would release a
  // name that no longer exists. The voices stay active and go on by clock.
  for (AudioSource* s : b.sources) s->ReleaseDeviceVoices();
  // Covers busy and idle voices alike, and detaches the buffers so that the loop further down can
  // delete them.
  for (ALuint v : b.allVoices) {
    alSourceStop(v);
    alSourcei(v, AL_BUFFER, 0);
  }
  if (!b.allVoices.empty()) alDeleteSources(ALsizei(b.allVoices.size()), b.allVoices.data());
  for (AudioClip* c : b.buffered) {
    ALuint buf = c->deviceBuffer;
    alDeleteBuffers(1, &buf);
    c->deviceBuffer = 0;
  }
  b.allVoices.clear();
  b.freeVoices.clear();
  b.buffered.clear();
  // A context must not be current when it is destroyed, and it has to go before its device is
  // closed.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(b.context);
  alcCloseDevice(b.device);
  b.context = nullptr;
  b.device = nullptr;
  // These were looked up for the device just closed; the next opening fetches its own.
  b.render = nullptr;
  b.pauseDevice = nullptr;
  b.resumeDevice = nullptr;
  b.warnedVoices = false;
  b.kind = AudioBackend::Silent;
}

AudioBackend Audio::backend() { return B().kind; }
bool Audio::hasDevice() { return B().context != nullptr; }

bool Audio::RenderLoopback(float* out, int frames) {
  Backend& b = B();
  // out must hold two floats per frame: 441 frames are 882 floats, or 10 ms of sound.
  if (b.kind != AudioBackend::Loopback || !b.render || frames <= 0) return false;
  b.render(b.device, out, frames);
  return true;
}

void Audio::SetPaused(bool paused) {
  Backend& b = B();
  if (b.paused == paused) return;
  // Stored even without a device: Update reads it to hold the clocks, and Open applies it to a
  // device opened later.
  b.paused = paused;
  if (!b.device) return;
  if (paused && b.pauseDevice) b.pauseDevice(b.device);
  if (!paused && b.resumeDevice) b.resumeDevice(b.device);
}
bool Audio::paused() { return B().paused; }

class AudioSystem : public EngineSystem {
 public:
  const char* name() const override { return "Audio"; }
  int order() const override { return SystemOrder::Audio; }
  void Init(const EngineConfig& config) override {
    // Close leaves the pause flag as it was, so it is cleared separately to let a new start run
    // unpaused.
    Audio::Close();
    B().paused = false;
    if (config.headless) {
      Log::Info("audio: headless; running silent");
      return;
    }
    // The result can be ignored, because a failed opening leaves the backend silent and sources
    // keep time without it.
    Audio::Open(AudioBackend::Device);
  }
  void Shutdown() override { Audio::Close(); }
  void Update(float, float unscaledDt) override {
    Backend& b = B();
    if (b.paused) return;
    // SetVolume only stores its value, so the master volume reaches OpenAL here, once per frame.
    if (b.context) alListenerf(AL_GAIN, AudioListener::volume());
    // Nothing called in this loop may create or destroy an AudioSource, since that would change
    // the list being walked.
    for (AudioSource* s : b.sources) {
      if (!s->isActiveAndEnabled()) continue;
      // Advancing first releases the voices that have ended, so SyncDevice updates only those
      // still playing.
      s->Advance(unscaledDt);
      s->SyncDevice();
    }
  }
  void OnApplicationPause(bool paused) override { Audio::SetPaused(paused); }
};
SC_REGISTER_SYSTEM(AudioSystem);

}  // namespace sc
