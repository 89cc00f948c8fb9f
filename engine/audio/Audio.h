#pragma once
// Audio: the output device behind every AudioSource. The audio system opens it at start: the
// default output device in a window, none when headless. Without a device the module runs
// silent (said once in the log) while sources keep their clocks, so isPlaying and time advance
// by clip length × pitch as if heard. Tests open the loopback backend and render the mix
// themselves. Main thread only; OpenAL mixes on its own thread.
namespace sc {

enum class AudioBackend {
  Silent,    // no device
  Device,    // the system's default output; silent (one log line) when none opens
  Loopback,  // rendered on demand with RenderLoopback, 44100 Hz float stereo
};

class Audio {
 public:
  // Closes the current backend (stopping every voice) and opens `kind`. True when something
  // now mixes (a device or a loopback), false when running silent.
  static bool Open(AudioBackend kind);
  static void Close();
  static AudioBackend backend();
  static bool hasDevice();

  static constexpr int kLoopbackRate = 44100;
  // Mixes `frames` frames of interleaved float stereo from the loopback backend. False (and
  // `out` untouched) when the loopback is not open.
  static bool RenderLoopback(float* out, int frames);

  // Suspends mixing and the sources' clocks while the application is in the background.
  static void SetPaused(bool paused);
  static bool paused();
};

}  // namespace sc
