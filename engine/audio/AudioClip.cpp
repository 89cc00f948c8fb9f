/*
 * Turns WAV and Ogg Vorbis data into 16-bit clips. LoadFile chooses by extension: Ogg is decoded
 * at once, while WAV either goes whole through DecodeWav or, when decoding is deferred, has only
 * its headers scanned. Both WAV paths share ScanWav, which finds the samples, and ConvertPcm,
 * which converts them; the deferred one runs ConvertPcm from the first data() call. DecodeWav and
 * DecodeOgg finish in Create, which checks the format and trims partial frames; the deferred path
 * relies on ScanWav and ReadPending for the same. A loader registered during static initialisation
 * leads Resources to LoadFile.
 */
#include "engine/audio/AudioClip.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>

#include "engine/audio/AudioDevice.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

namespace sc {

namespace {

// Built byte by byte, so neither alignment nor host byte order matters: 44 AC 00 00 (hex) reads as
// 44100.
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr int kMaxChannels = 2;

// Runs before anything divides by the channel count, so zero channels never gets that far. A WAV
// rate too large for int turns negative in ScanWav's cast and fails the lower bound here.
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
  // Drops a trailing partial frame: 5 stereo samples become 4, which makes 2 frames.
  interleaved.resize(interleaved.size() - interleaved.size() % size_t(channels));
  clip->data_ = std::move(interleaved);
  clip->frames_ = int(clip->data_.size() / size_t(channels));
  clip->channels_ = channels;
  clip->frequency_ = frequency;
  return clip;
}

namespace {

// Where a WAV file's samples lie, from its chunk headers.
struct WavLayout {
  int channels = 0, frequency = 0, bits = 0;
  size_t offset = 0, size = 0;
};

// Walks the chunks of a WAV of `total` bytes; `read(pos, n, out)` copies up to n bytes at pos
// and returns how many it copied. Null (one log line naming `what`) when the file is unusable.
template <class Read>
std::optional<WavLayout> ScanWav(size_t total, Read read, const std::string& what) {
  auto fail = [&](const std::string& why) -> std::optional<WavLayout> {
    Log::Warning(Str("AudioClip '", what, "': ", why));
    return std::nullopt;
  };
  uint8_t head[40];
  if (total < 12 || read(0, 12, head) < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
    return fail("not a RIFF/WAVE file");
  WavLayout w;
  bool haveFmt = false;
  size_t pos = 12;
  while (pos + 8 <= total) {
    if (read(pos, 8, head) < 8) break;
    size_t size = U32(head + 4);
    size_t body = pos + 8;
    // Cannot wrap below zero, because the loop condition guarantees that the 8 header bytes fit in
    // the file.
    size_t avail = total - body;
    if (std::memcmp(head, "fmt ", 4) == 0) {
      if (size < 16 || avail < 16) return fail("truncated format chunk");
      uint8_t f[40];
      // 16 bytes hold the basic format fields and 40 reach past the sub-format tag at byte 24; a
      // longer chunk is cut to what f can hold.
      const size_t got = read(body, std::min<size_t>(40, std::min(size, avail)), f);
      if (got < 16) return fail("truncated format chunk");
      uint16_t tag = U16(f);
      w.channels = U16(f + 2);
      w.frequency = int(U32(f + 4));
      w.bits = U16(f + 14);
      // WAVE_FORMAT_EXTENSIBLE carries the real tag as the first two bytes of its sub-format.
      if (tag == 0xFFFE && size >= 40 && got >= 40) tag = U16(f + 24);
      if (tag != 1) return fail(Str("compressed WAV (format ", tag, ") is not supported; use PCM or Ogg Vorbis"));
      if (w.bits != 8 && w.bits != 16) return fail(Str(w.bits, "-bit WAV is not supported; use 8 or 16 bits"));
      if (!ValidFormat(w.channels, w.frequency))
        return fail(Str("unsupported format (", w.channels, " channels, ", w.frequency, " Hz)"));
      haveFmt = true;
    } else if (std::memcmp(head, "data", 4) == 0) {
      // The samples cannot be interpreted without the format, and the walk ends at the first data
      // chunk, so a later format chunk would not be reached.
      if (!haveFmt) return fail("data chunk before the format chunk");
      // The declared size is cut to what the file holds, so offset + size stays inside it: 1000
      // declared with 600 left gives 600.
      if (size > avail) {
        Log::Warning(Str("AudioClip '", what, "': data chunk truncated (", avail, " of ", size,
                         " bytes); keeping what is there"));
        size = avail;
      }
      w.offset = body;
      w.size = size;
      return w;
    }
    if (size > avail) break;
    // A 7-byte chunk whose body starts at 44 ends at 51, and the next header is read at 52.
    pos = body + size + (size & 1);  // chunks are padded to an even size
  }
  return fail(haveFmt ? "no data chunk" : "no format chunk");
}

std::vector<int16_t> ConvertPcm(const uint8_t* d, size_t size, int bits) {
  std::vector<int16_t> out;
  if (bits == 8) {
    out.resize(size);
    // 8-bit WAV samples are unsigned with silence at 128: 0 becomes -32768, 128 becomes 0 and 255
    // becomes 32512.
    for (size_t i = 0; i < size; ++i) out[i] = int16_t((int(d[i]) - 128) * 256);
  } else {
    // The halving drops an odd last byte, so the loop does not read past the end of d.
    out.resize(size / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(U16(d + 2 * i));
  }
  return out;
}

}  // namespace

std::unique_ptr<AudioClip> AudioClip::DecodeWav(std::span<const uint8_t> b, const std::string& what) {
  auto read = [&](size_t pos, size_t n, uint8_t* out) {
    // The first test keeps b.size() - pos from wrapping when pos lies beyond the data; a short
    // count tells ScanWav the bytes ran out.
    const size_t k = pos >= b.size() ? 0 : std::min(n, b.size() - pos);
    if (k) std::memcpy(out, b.data() + pos, k);
    return k;
  };
  auto w = ScanWav(b.size(), read, what);
  if (!w) return nullptr;
  return Create(what, ConvertPcm(b.data() + w->offset, w->size, w->bits), w->channels, w->frequency);
}

// Const to callers, but the first call on a deferred clip reads the file and may change samples()
// and length() to 0 if that read fails.
const std::vector<int16_t>& AudioClip::data() const {
  if (pending_.bits != 0) ReadPending();
  return data_;
}

void AudioClip::ReadPending() const {
  // pending_ is emptied before reading, so a failed read is not tried again and samplesPending()
  // turns false either way.
  Pending p = std::move(pending_);
  pending_ = Pending{};
  std::vector<uint8_t> bytes(p.size);
  std::ifstream in(p.file, std::ios::binary);
  if (!in || !in.seekg(std::streamoff(p.offset)) || !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(p.size))) {
    Log::Warning(Str("AudioClip '", name(), "': ", p.file.string(), " changed since it was loaded; the clip is silent"));
    data_.clear();
    // Zero frames makes length() 0 too, so a source playing this clip ends its voice at the next
    // advance.
    frames_ = 0;
    return;
  }
  data_ = ConvertPcm(bytes.data(), bytes.size(), p.bits);
  // Matches the frame count taken from the header: 10 bytes of 16-bit stereo convert to 5 samples,
  // but frames_ is 2, so 4 stay.
  data_.resize(size_t(frames_) * size_t(channels_));
}

std::unique_ptr<AudioClip> AudioClip::DecodeOgg(std::span<const uint8_t> b, const std::string& what) {
  int channels = 0, rate = 0;
  short* out = nullptr;
  // Returns the number of frames, or a negative value on failure; empty input is treated as a
  // failure without calling the decoder. The samples come back in a malloc'ed block that this
  // function must free.
  int frames = b.empty() ? -1 : stb_vorbis_decode_memory(b.data(), int(b.size()), &channels, &rate, &out);
  if (frames < 0 || !out) {
    std::free(out);
    Log::Warning(Str("AudioClip '", what, "': not a readable Ogg Vorbis stream"));
    return nullptr;
  }
  std::vector<int16_t> data(out, out + size_t(frames) * size_t(std::max(channels, 0)));
  std::free(out);
  // Create still refuses streams with more than two channels, which the decoder itself may accept.
  return Create(what, std::move(data), channels, rate);
}

std::unique_ptr<AudioClip> AudioClip::LoadFile(const std::filesystem::path& file, const std::string& name) {
  std::string ext = file.extension().string();
  for (auto& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (ext == ".wav" && Resources::DeferDecoding()) {
    // The header now, the samples on first use. A game loads a hundred clips at start: the
    // first block is read once and the chunk walk served from it (a file stream seeks and
    // fills its own buffer at every step).
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      Log::Warning(Str("AudioClip '", name, "': cannot open ", file.string()));
      return nullptr;
    }
    struct stat st {};
    // A failed fstat or an empty file gives 0, which ScanWav reports as not being a RIFF/WAVE
    // file.
    const size_t total = fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) : 0;
    uint8_t first[4096];
    const ssize_t got = total ? pread(fd, first, sizeof first, 0) : 0;
    const size_t have = got > 0 ? size_t(got) : 0;
    auto read = [&](size_t pos, size_t n, uint8_t* out) -> size_t {
      // Only requests lying wholly inside the first block are copied from it; one that crosses its
      // end is read from the file in full.
      if (pos + n <= have) {
        std::memcpy(out, first + pos, n);
        return n;
      }
      const ssize_t k = pread(fd, out, n, off_t(pos));
      return k > 0 ? size_t(k) : 0;
    };
    auto w = ScanWav(total, read, name);
    // Closed before the result is tested, so a rejected file does not leak the descriptor.
    // ReadPending opens the file again by path.
    close(fd);
    if (!w) return nullptr;
    auto clip = std::make_unique<AudioClip>();
    clip->SetName(name);
    clip->channels_ = w->channels;
    clip->frequency_ = w->frequency;
    // Whole frames only: 88200 bytes of 16-bit stereo are 22050 frames. ScanWav has already
    // limited bits to 8 or 16 and channels to 1 or 2, so neither divisor is zero.
    clip->frames_ = int(w->size / size_t(w->bits / 8) / size_t(w->channels));
    // A clip without a full frame leaves nothing pending, so data() returns its empty vector
    // without touching the file.
    if (clip->frames_ > 0) clip->pending_ = Pending{file, w->offset, w->size, w->bits};
    return clip;
  }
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
    // A short read leaves no bytes, which both decoders report as unreadable input.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), n)) bytes.clear();
  }
  if (ext == ".ogg") return DecodeOgg(bytes, name);
  if (ext == ".wav") return DecodeWav(bytes, name);
  Log::Warning(Str("AudioClip '", name, "': unknown sound file type '", ext, "'"));
  return nullptr;
}

namespace {
// The initialiser exists for its side effect of registering the loader. For a path without a
// slash, find_last_of gives npos, and adding 1 wraps to 0, so the whole path becomes the name.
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
