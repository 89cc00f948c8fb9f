#include "engine/audio/AudioClip.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace sc {

namespace {

uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr int kMaxChannels = 2;

bool ValidFormat(int channels, int frequency) {
  return channels >= 1 && channels <= kMaxChannels && frequency >= 1000 && frequency <= 192000;
}

}  // namespace

AudioClip::~AudioClip() { audio_detail::ForgetClip(this); }

std::unique_ptr<AudioClip> AudioClip::Create(const std::string& name, std::vector<int16_t> interleaved, int channels,
                                             int frequency) {
  if (!ValidFormat(channels, frequency)) {
    Log::Warning(Str("AudioClip '", name, "': unsupported format (", channels, " channels, ", frequency, " Hz)"));
    return nullptr;
  }
  auto clip = std::make_unique<AudioClip>();
  clip->SetName(name);
  interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
  clip->data_ = std::move(interleaved);
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  return clip;
}

std::unique_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> b, const std::string& what) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<AudioClip> {
    Log::Warning(Str("AudioClip '", what, "': ", why));
    return nullptr;
  };
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  int channels = 0, frequency = 0, bits = 0;
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const uint8_t* h = b.data() + pos;
    size_t size = U32(h + 4);
    size_t body = pos + 8;
    size_t avail = b.size() - body;
    if (std::memcmp(h, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("truncated format chunk");
      const uint8_t* f = b.data() + body;
      uint16_t tag = U16(f);
      channels = U16(f + 2);
      frequency = int(U32(f + 4));
      bits = U16(f + 14);
      // WAVE_FORMAT_EXTENSIBLE carries the real tag as the first two bytes of its sub-format.
      if (tag == 0xFFFE && size >= 40 && avail >= 40) tag = U16(f + 24);
      if (tag != 1) return fail(Str("compressed WAV (format ", tag, ") is not supported; use PCM or Ogg Vorbis"));
      if (bits != 8 && bits != 16) return fail(Str(bits, "-bit WAV is not supported; use 8 or 16 bits"));
      if (!ValidFormat(channels, frequency))
        return fail(Str("unsupported format (", channels, " channels, ", frequency, " Hz)"));
      haveFmt = true;
    } else if (std::memcmp(h, "data", 4) == 0) {
      if (!haveFmt) return fail("data chunk before the format chunk");
      if (size > avail) {
        Log::Warning(Str("AudioClip '", what, "': data chunk truncated (", avail, " of ", size,
                         " bytes); keeping what is there"));
        size = avail;
      }
      const uint8_t* d = b.data() + body;
      std::vector<int16_t> out;
      if (bits == 8) {
        out.resize(size);
        for (size_t i = 0; i < size; ++i) out[i] = int16_t((int(d[i]) - 128) * 256);
      } else {
        out.resize(size / 2);
        for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(U16(d + 2 * i));
      }
      return Create(what, std::move(out), channels, frequency);
    }
    if (size > avail) break;
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  return fail(haveFmt ? "no data chunk" : "no format chunk");
}

std::unique_ptr<AudioClip> AudioClip::DecodeOgg(std::span<const uint8_t> b, const std::string& what) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  int frames = b.empty() ? -1 : stb_vorbis_decode_memory(b.data(), int(b.size()), &channels, &rate, &out);
  if (frames < 0 || !out) {
    std::free(out);
    Log::Warning(Str("AudioClip '", what, "': not a readable Ogg Vorbis stream"));
    return nullptr;
  }
  std::vector<int16_t> data(out, out + size_t(frames) * size_t(std::max(channels, 0)));
  std::free(out);
  return Create(what, std::move(data), channels, rate);
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) {
    Log::Warning(Str("AudioClip '", name, "': cannot open ", file.string()));
    return nullptr;
  }
  // Read in one go (a byte-wise stream iterator is many times slower).
  std::vector<uint8_t> bytes;
  if (const std::streamoff n = in.tellg(); n > 0) {
    bytes.resize(size_t(n));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), n)) bytes.clear();
  }
  std::string ext = file.extension().string();
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".ogg") return DecodeOgg(bytes, name);
  if (ext == ".wav") return DecodeWav(bytes, name);
  Log::Warning(Str("AudioClip '", name, "': unknown sound file type '", ext, "'"));
  return nullptr;
}

namespace {
[[maybe_unused]] const bool g_loaderRegistered = [] {
  Resources::RegisterLoader(std::type_index(typeid(AudioClip)), {".wav", ".ogg"},
                            [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
                              // Named after the file alone, as clip catalogues key them.
                              std::string name = path.substr(path.find_last_of('/') + 1);
                              return AudioClip::LoadFile(file, name);
                            });
  return true;
}();
}  // namespace

}  // namespace sc
