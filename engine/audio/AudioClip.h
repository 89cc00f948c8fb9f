#pragma once
// AudioClip: decoded 16-bit PCM samples (interleaved when stereo) loaded from WAV (PCM 8/16-bit)
// or Ogg Vorbis ("Sounds/Effects/Sign" → Sounds/Effects/Sign.wav or .ogg). The audio backend
// uploads it to the device when first played. Main thread only.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace sc {

class AudioClip : public Object {
 public:
  ~AudioClip() override;

  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  // Sample frames (one sample per channel).
  int samples() const { return frames_; }
  // Seconds at pitch 1.
  float length() const { return frequency_ > 0 ? float(samples()) / float(frequency_) : 0.0f; }
  // The samples. A WAV clip loaded from a file while Resources::DeferDecoding() holds knows its
  // format and length from the header and reads its samples here, on first use (only the
  // device reads them, so a headless run never does); a file that changed since is one log
  // line and an empty clip.
  const std::vector<int16_t>& data() const;
  bool samplesPending() const { return pending_.bits != 0; }

  // A clip from interleaved samples; null (with a log line) for a bad channel count or rate.
  static std::unique_ptr<AudioClip> Create(const std::string& name, std::vector<int16_t> interleaved, int channels,
                                           int frequency);
  // Decoders: null and one log line naming `what` when the data is damaged or unsupported.
  static std::unique_ptr<AudioClip> DecodeWav(std::span<const uint8_t> bytes, const std::string& what);
  static std::unique_ptr<AudioClip> DecodeOgg(std::span<const uint8_t> bytes, const std::string& what);
  // Picks the decoder by extension (.wav, .ogg).
  static std::unique_ptr<AudioClip> LoadFile(const std::filesystem::path& file, const std::string& name);

  // Backend-owned device buffer (0 while not uploaded).
  uint32_t deviceBuffer = 0;

 private:
  // Where the samples of a deferred WAV clip wait (bits == 0: none wait).
  struct Pending {
    std::filesystem::path file;
    size_t offset = 0;
    size_t size = 0;
    int bits = 0;
  };
  void ReadPending() const;

  mutable std::vector<int16_t> data_;
  mutable Pending pending_;
  mutable int frames_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
};

}  // namespace sc
