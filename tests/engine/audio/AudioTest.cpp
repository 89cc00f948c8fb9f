// Audio: decoding, source clocks without a device, and what the loopback mix really sounds like.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>

#include "EngineFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Core.h"
#include "engine/data/Resources.h"
#include "engine/data/TemplateLoader.h"

namespace sc {
namespace {

// ---- helpers --------------------------------------------------------------------------------

std::unique_ptr<AudioClip> Sine(float seconds, float hz = 440, float amplitude = 0.5f, int rate = Audio::kLoopbackRate) {
  // The count is cut to whole samples, so 0.5 s at 22050 Hz gives 11025. An amplitude of 0.5 peaks
  // near 16383. The default rate is the loopback rate, so one clip sample lasts as long as one
  // rendered frame at pitch 1.
  std::vector<int16_t> s(size_t(seconds * float(rate)));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = int16_t(amplitude * 32767 * std::sin(2 * std::numbers::pi * hz * double(i) / rate));
  return AudioClip::Create("sine", std::move(s), 1, rate);
}

// Describes one WAV file for MakeWav. The defaults give a valid 16-bit mono PCM header with no
// samples, so each test changes just the field it is about. Tag is the WAVE format code: 1 is
// plain PCM, 2 is ADPCM.
struct WavSpec {
  int tag = 1, channels = 1, rate = 22050, bits = 16;
  std::vector<uint8_t> data;
  bool extensible = false;
  bool junkFirst = false;      // an odd-sized chunk before "fmt " (padding byte)
  int32_t dataSizeDelta = 0;   // announce more bytes than there are
};

// RIFF numbers are little-endian, so the low byte goes first: 40 becomes 28 00 00 00 in hex.
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& b, const char* t) {
  for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
}

// Builds the file in memory, chunk by chunk. The RIFF size field stays 0, yet the decoding tests
// expect success without a log line, so the decoder must not depend on that field.
std::vector<uint8_t> MakeWav(const WavSpec& w) {
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  Put32(b, 0);
  PutTag(b, "WAVE");
  if (w.junkFirst) {
    PutTag(b, "LIST");
    Put32(b, 3);
    // The chunk size says 3, but RIFF pads odd chunks to an even length. A reader has to skip 4
    // bytes here, or it looks for "fmt " one byte too early.
    b.insert(b.end(), {'a', 'b', 'c', 0});
  }
  PutTag(b, "fmt ");
  // The extensible form is the 16 basic bytes, a 2-byte extension size and the 22-byte extension:
  // 40 in all.
  Put32(b, w.extensible ? 40 : 16);
  // 0xFFFE only says that the real format code is in the extension. That code is written further
  // down, as the first two bytes of the sub-format.
  Put16(b, uint16_t(w.extensible ? 0xFFFE : w.tag));
  Put16(b, uint16_t(w.channels));
  Put32(b, uint32_t(w.rate));
  // Bytes per second, followed by bytes per frame. For the default spec these are 22050 * 1 * 16 /
  // 8 = 44100 and 2.
  Put32(b, uint32_t(w.rate * w.channels * w.bits / 8));
  Put16(b, uint16_t(w.channels * w.bits / 8));
  Put16(b, uint16_t(w.bits));
  if (w.extensible) {
    // The 22 bytes are 2 for the valid bits, 4 for the channel mask and 16 for the sub-format. The
    // last 14 bytes of the sub-format are left zero, so the extensible case passes only if the
    // decoder goes by the leading code.
    Put16(b, 22);
    Put16(b, uint16_t(w.bits));
    Put32(b, 0);
    Put16(b, uint16_t(w.tag));
    b.insert(b.end(), 14, 0);
  }
  PutTag(b, "data");
  // The announced size can differ from the bytes that follow. Three 16-bit samples with a delta of
  // 100 announce 106 bytes and deliver 6.
  Put32(b, uint32_t(int32_t(w.data.size()) + w.dataSizeDelta));
  b.insert(b.end(), w.data.begin(), w.data.end());
  return b;
}

// The cast to uint16_t keeps the two's complement bits, so -32768 is stored as 00 80 in hex.
std::vector<uint8_t> Pcm16(std::initializer_list<int16_t> v) {
  std::vector<uint8_t> b;
  for (int16_t s : v) Put16(b, uint16_t(s));
  return b;
}

// ---- decoding -------------------------------------------------------------------------------

TEST(AudioClipDecode, ReadsPcmWavVariants) {
  struct Case {
    const char* name;
    WavSpec spec;
    int channels;
    std::vector<int16_t> expect;
  };
  WavSpec mono16;
  mono16.data = Pcm16({0, 1000, -32768, 32767});
  WavSpec stereo8;
  stereo8.channels = 2;
  stereo8.bits = 8;
  // 8-bit WAV samples are unsigned with 128 as silence. Widening is (v - 128) * 256: 0 becomes
  // -32768, 255 becomes 32512 and 128 becomes 0.
  stereo8.data = {128, 0, 255, 128};
  WavSpec ext = mono16;
  ext.extensible = true;
  WavSpec padded = mono16;
  padded.junkFirst = true;
  WavSpec oddTail = mono16;
  oddTail.channels = 2;
  oddTail.data = Pcm16({1, 2, 3});  // half a frame at the end is dropped
  const Case cases[] = {
      {"16-bit mono", mono16, 1, {0, 1000, -32768, 32767}},
      {"8-bit stereo", stereo8, 2, {0, -32768, 32512, 0}},
      {"extensible header", ext, 1, {0, 1000, -32768, 32767}},
      {"odd-sized chunk before fmt", padded, 1, {0, 1000, -32768, 32767}},
      {"stereo with a partial frame", oddTail, 2, {1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    auto clip = AudioClip::DecodeWav(MakeWav(c.spec), "T");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), c.spec.rate);
    EXPECT_EQ(clip->data(), c.expect);
    // The inner division is done on integers and gives frames, not samples: four stereo samples
    // are two frames, so the length is 2 / 22050 s.
    EXPECT_NEAR(clip->length(), float(c.expect.size() / size_t(c.channels)) / float(c.spec.rate), 1e-7);
    // All these variants are legal input, including the dropped half frame, so decoding must not
    // log anything.
    EXPECT_TRUE(log.lines().empty());
  }
}

// Each case has to give null and exactly one log line that holds both the clip's name and the
// reason. The texts in the says column are matched as substrings, so rewording a decoder message
// means changing this table too.
TEST(AudioClipDecode, DamagedWavGivesNullAndOneClearLine) {
  WavSpec adpcm;
  adpcm.tag = 2;
  adpcm.data = Pcm16({1, 2});
  WavSpec bits24;
  bits24.bits = 24;
  bits24.data = {1, 2, 3};
  WavSpec sixChannels;
  sixChannels.channels = 6;
  sixChannels.data = Pcm16({1, 2, 3, 4, 5, 6});
  WavSpec zeroRate;
  zeroRate.rate = 0;
  zeroRate.data = Pcm16({1});
  std::vector<uint8_t> noData = MakeWav(WavSpec{});
  // With no samples the file is 44 bytes and its last 8 are the "data" tag and size. Cutting them
  // leaves 36 bytes that end right after a complete fmt chunk.
  noData.resize(noData.size() - 8);  // drop the data chunk header
  std::vector<uint8_t> truncatedFmt = MakeWav(WavSpec{});
  // 20 bytes are the 12-byte RIFF header and the 8-byte fmt chunk header. The chunk announces 16
  // bytes and none of them are there.
  truncatedFmt.resize(20);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "not a RIFF/WAVE"},
      {"text file", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "not a RIFF/WAVE"},
      {"compressed", MakeWav(adpcm), "compressed"},
      {"24-bit", MakeWav(bits24), "24-bit"},
      {"six channels", MakeWav(sixChannels), "unsupported format"},
      {"zero rate", MakeWav(zeroRate), "unsupported format"},
      {"no data chunk", noData, "no data chunk"},
      {"truncated fmt", truncatedFmt, "truncated format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    EXPECT_FALSE(AudioClip::DecodeWav(c.bytes, "Broken"));
    // This is an ASSERT because the failure message below reads lines()[0], which needs at least
    // one line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_TRUE(log.Contains("'Broken'"));
    EXPECT_TRUE(log.Contains(c.says)) << log.lines()[0];
  }
}

TEST(AudioClipDecode, TruncatedDataKeepsWhatIsThereWithAWarning) {
  WavSpec w;
  w.data = Pcm16({5, 6, 7});
  w.dataSizeDelta = 100;
  LogCapture log;
  auto clip = AudioClip::DecodeWav(MakeWav(w), "Cut");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->data(), (std::vector<int16_t>{5, 6, 7}));
  EXPECT_EQ(log.Count("truncated"), 1);
}

// A WAV read through the resource path knows its format and length from the header and reads
// its samples only when they are asked for; the content check (no deferral) reads them at once.
TEST(AudioClipDecode, WavFileSamplesAreReadOnFirstUse) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "sc-audio-deferred";
  std::filesystem::create_directories(dir);
  WavSpec stereo;
  stereo.channels = 2;
  stereo.junkFirst = true;
  stereo.data = Pcm16({1, -2, 300, -400, 5});  // two frames and half of one
  WavSpec cut = stereo;
  cut.dataSizeDelta = 50;
  // Writes the spec to a file and returns its path. The stream is a temporary, so it is flushed
  // and closed at the end of that statement, before a caller can open the file.
  auto write = [&](const char* name, const WavSpec& w) {
    auto bytes = MakeWav(w);
    std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return dir / name;
  };
  for (const bool defer : {true, false}) {
    SCOPED_TRACE(defer ? "deferred" : "eager");
    // This setting outlives the clip and the loop. It is set back to true after the loop, because
    // the last part of the test needs a deferred clip.
    Resources::SetDeferDecoding(defer);
    for (const WavSpec* w : {&stereo, &cut}) {
      LogCapture log;
      // Every pass rewrites the same s.wav. That works because the pass reads data() before the
      // next one replaces the file a pending clip would read from.
      auto clip = AudioClip::LoadFile(write("s.wav", *w), "s");
      ASSERT_TRUE(clip);
      // The order of these checks matters: data() triggers the deferred read, so whatever must be
      // known from the header alone is checked before it.
      EXPECT_EQ(clip->samplesPending(), defer);
      EXPECT_EQ(clip->channels(), 2);
      // Counts frames: 10 bytes at 4 bytes per frame are 2 whole frames. The cut file announces 60
      // bytes, which would be 15 frames, so the count has to be limited by what the file holds
      // even while the samples are pending.
      EXPECT_EQ(clip->samples(), 2);
      EXPECT_NEAR(clip->length(), 2.0f / 22050.0f, 1e-9);
      EXPECT_EQ(clip->data(), (std::vector<int16_t>{1, -2, 300, -400}));
      EXPECT_FALSE(clip->samplesPending());
      // Checked after data(), so the warning may come at load or at the first read, but only once.
      EXPECT_EQ(log.Count("truncated"), w == &cut ? 1 : 0);
    }
    // A damaged header is refused at load either way.
    WavSpec bits24;
    bits24.bits = 24;
    bits24.data = {1, 2, 3};
    LogCapture log;
    EXPECT_FALSE(AudioClip::LoadFile(write("b.wav", bits24), "b"));
    EXPECT_EQ(log.Count("24-bit"), 1);
  }
  Resources::SetDeferDecoding(true);
  // A file cut short after the header was read: one line, a silent clip, no crash.
  auto clip = AudioClip::LoadFile(write("gone.wav", stereo), "gone");
  ASSERT_TRUE(clip && clip->samplesPending());
  // 30 bytes end inside the fmt chunk header: 12 bytes of RIFF header, 12 of the padded LIST chunk
  // and 6 more. The samples that the loaded clip counted on are gone.
  std::filesystem::resize_file(dir / "gone.wav", 30);
  LogCapture log;
  // The failed read happens inside data(). Afterwards samples() has to agree with the empty data
  // and drop from 2 to 0.
  EXPECT_TRUE(clip->data().empty());
  EXPECT_EQ(clip->samples(), 0);
  EXPECT_EQ(log.Count("changed since it was loaded"), 1);
}

std::filesystem::path DataDir() { return std::filesystem::path(SC_TEST_SOURCE_DIR) / "data"; }

TEST(AudioClipDecode, OggVorbisDecodesToTheEncodedTone) {
  auto clip = AudioClip::LoadFile(DataDir() / "tone440.ogg", "tone440");
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->frequency(), 22050);
  EXPECT_NEAR(clip->length(), 0.5f, 0.01f);
  // The fixture is a 440 Hz sine at half scale: count rising zero crossings and the peak.
  int crossings = 0, peak = 0;
  // 440 Hz for 0.5 s gives 220 rising crossings, and half scale is about 16000. Vorbis is lossy,
  // so both checks allow some deviation.
  const auto& d = clip->data();
  for (size_t i = 1; i < d.size(); ++i) {
    if (d[i - 1] < 0 && d[i] >= 0) ++crossings;
    peak = std::max(peak, std::abs(int(d[i])));
  }
  EXPECT_NEAR(crossings, 220, 3);
  EXPECT_NEAR(peak, 16000, 1600);
}

TEST(AudioClipDecode, DamagedOggAndUnknownFilesAreReported) {
  auto dir = std::filesystem::path(::testing::TempDir()) / "sc-audio-bad";
  std::filesystem::create_directories(dir);
  std::ifstream good(DataDir() / "tone440.ogg", std::ios::binary);
  // The extra parentheses around the first iterator make this a variable; without them it would
  // parse as a function declaration.
  std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  std::ofstream(dir / "half.ogg", std::ios::binary) << bytes.substr(0, 60);
  std::ofstream(dir / "noise.ogg", std::ios::binary) << "OggS but not really a stream at all";
  std::ofstream(dir / "x.mp3", std::ios::binary) << "ID3";
  // missing.wav is never written, so it covers a file that cannot be opened. Each of the four must
  // give null and a single log line.
  for (const char* f : {"half.ogg", "noise.ogg", "x.mp3", "missing.wav"}) {
    SCOPED_TRACE(f);
    LogCapture log;
    EXPECT_FALSE(AudioClip::LoadFile(dir / f, f));
    EXPECT_EQ(log.lines().size(), 1u);
  }
}

// ---- clocks without a device (headless) ----------------------------------------------------

class SilentAudioTest : public test::EngineTest {
 protected:
  // The source only refers to the clip and does not keep it alive, so the test has to hold the
  // unique_ptr for as long as it wants sound.
  AudioSource* MakeSource(AudioClip* c, float pitch = 1, bool loop = false) {
    auto* s = world().CreateGameObject("Speaker")->AddComponent<AudioSource>();
    s->clip = Ref<AudioClip>(c);
    s->pitch = pitch;
    s->loop = loop;
    return s;
  }
};

TEST(AudioHeadless, StartsSilentWithOneLogLine) {
  // The capture is created before Init so that it sees the backend's start-up line. For the same
  // reason the test builds its own engine and does not use the fixture.
  LogCapture log;
  Engine engine(test::HeadlessConfig());
  engine.Init();
  EXPECT_EQ(Audio::backend(), AudioBackend::Silent);
  EXPECT_FALSE(Audio::hasDevice());
  EXPECT_EQ(log.Count("audio:"), 1);
}

TEST_F(SilentAudioTest, PlaysForClipLengthOverPitch) {
  auto clip = Sine(0.5f);
  struct Case {
    float pitch;
    float expectSeconds;
  };
  // The expected time is clip length over pitch: 0.5 s at pitch 2 is 0.25 s. Pitch 100 is limited
  // to kMaxPitch, so its expected time is computed from the limit.
  for (Case c : {Case{1, 0.5f}, Case{2, 0.25f}, Case{0.5f, 1.0f}, Case{100, 0.5f / AudioSource::kMaxPitch}}) {
    SCOPED_TRACE(c.pitch);
    AudioSource* s = MakeSource(clip.get(), c.pitch);
    s->Play();
    float t = 0;
    // The 5 s bound ends the loop if a source never stops, so the test fails and does not hang.
    while (s->isPlaying() && t < 5) {
      Frame();
      t += Engine::kHeadlessFrame;
    }
    // The end is only noticed on a frame boundary, so the measured time may be off by one frame;
    // the extra 1% absorbs float rounding.
    EXPECT_NEAR(t, c.expectSeconds, Engine::kHeadlessFrame * 1.01f);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
  }
}

TEST_F(SilentAudioTest, LoopPauseResumeStopAndTimeScale) {
  auto clip = Sine(0.5f);
  AudioSource* s = MakeSource(clip.get(), 1, true);
  s->Play();
  Time::SetTimeScale(0);  // audio runs on unscaled time
  engine_->Step(1.2f);
  Time::SetTimeScale(1);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.2f, 0.02f);  // wrapped twice
  s->Pause();
  float at = s->time();
  engine_->Step(0.5f);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(s->isPaused());
  EXPECT_EQ(s->time(), at);
  s->UnPause();
  Frame();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(s->time(), at);
  // About 0.2 s of the 0.5 s clip has been played by now, so the 0.5 s step below runs past the
  // end of this pass.
  s->loop = false;  // the current pass is the last
  engine_->Step(0.5f);
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  // Only 0.05 s of the clip is left after the jump, so a step of 0.1 s has to end it.
  s->SetTime(0.45f);
  engine_->Step(0.1f);
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(s->voiceCount(), 0);
}

TEST_F(SilentAudioTest, OneShotsOverlapAndAreCapped) {
  auto longClip = Sine(1.0f);
  auto shortClip = Sine(0.2f);
  AudioSource* s = MakeSource(longClip.get());
  s->Play();
  s->PlayOneShot(shortClip.get());
  s->PlayOneShot(shortClip.get(), 0.5f);
  EXPECT_EQ(s->voiceCount(), 3);
  engine_->Step(0.3f);
  EXPECT_EQ(s->voiceCount(), 1);  // the one-shots ended, the main voice goes on
  EXPECT_NEAR(s->time(), 0.3f, 0.02f);
  // No frame runs between these calls, so none of the one-shots can end in the meantime. The five
  // beyond the cap must not add voices, and the main voice is counted on top of the cap.
  for (int i = 0; i < AudioSource::kMaxOneShots + 5; ++i) s->PlayOneShot(shortClip.get());
  EXPECT_EQ(s->voiceCount(), 1 + AudioSource::kMaxOneShots);

  LogCapture log;
  s->PlayOneShot(nullptr);
  EXPECT_EQ(log.Count("PlayOneShot without a clip"), 1);
}

TEST_F(SilentAudioTest, ClipChangesDisableDestroyAndApplicationPause) {
  auto a = Sine(1.0f), b = Sine(1.0f);
  AudioSource* s = MakeSource(a.get());
  s->Play();
  s->clip = Ref<AudioClip>(b.get());  // a new clip stops the old one
  Frame();
  EXPECT_FALSE(s->isPlaying());

  s->Play();
  // Disabling stops the sound at once: the check follows without a Frame, unlike the clip change
  // above.
  s->SetEnabled(false);
  EXPECT_FALSE(s->isPlaying());
  s->playOnAwake = true;
  s->SetEnabled(true);  // playOnAwake plays again on enable
  EXPECT_TRUE(s->isPlaying());

  engine_->SetApplicationPaused(true);
  float at = s->time();
  engine_->Step(0.5f);
  EXPECT_EQ(s->time(), at);
  engine_->SetApplicationPaused(false);
  Frame();
  EXPECT_GT(s->time(), at);

  // isPlaying() has to notice the lost clip by itself, before any update. The Frame after it
  // checks that the update copes with a voice whose clip is gone.
  b.reset();  // the clip goes away mid-play
  EXPECT_FALSE(s->isPlaying());
  Frame();
}

TEST_F(SilentAudioTest, FieldsLoadFromTemplates) {
  // Whole numbers such as 1, 2 and 50 are used for float fields on purpose beside 0.25 and 1.5, so
  // both JSON number forms are covered.
  auto tree = TemplateLoader::BuildTree(Json::parse(R"({"name": "Sfx", "components": [{"type": "AudioSource",
      "volume": 0.25, "pitch": 1.5, "loop": true, "spatialBlend": 1, "minDistance": 2, "maxDistance": 50,
      "playOnAwake": false}]})"), "test");
  ASSERT_TRUE(tree);
  GameObject* go = Instantiate(tree);
  auto* s = go->GetComponent<AudioSource>();
  ASSERT_TRUE(s);
  EXPECT_FLOAT_EQ(s->volume, 0.25f);
  EXPECT_FLOAT_EQ(s->pitch, 1.5f);
  EXPECT_TRUE(s->loop);
  EXPECT_FLOAT_EQ(s->spatialBlend, 1);
  EXPECT_FLOAT_EQ(s->minDistance, 2);
  EXPECT_FLOAT_EQ(s->maxDistance, 50);
  EXPECT_FALSE(s->playOnAwake);
}

TEST_F(SilentAudioTest, RollOffIsLinearAndBlended) {
  auto* ears = world().CreateGameObject("Ears");
  ears->AddComponent<AudioListener>();
  // The listener is moved off the origin so that a gain computed from the source's world position
  // alone would fail: at distance 0.5 the source is still about 10 units from the origin.
  ears->transform()->SetPosition({10, 0, 0});
  // EffectiveGain() depends on volume, distance and blend, so no clip is needed.
  AudioSource* s = MakeSource(nullptr);
  s->volume = 0.8f;
  s->minDistance = 1;
  s->maxDistance = 11;
  struct Case {
    float distance, blend, gain;
  };
  // Roll-off falls from 1 at minDistance to 0 at maxDistance, and the blend mixes it with 1. At
  // distance 6 it is 1 - 5/10 = 0.5, giving 0.8 * 0.5 = 0.4 when fully spatial and 0.8 * 0.75 =
  // 0.6 at blend 0.5.
  const Case cases[] = {{0.5f, 1, 0.8f}, {1, 1, 0.8f}, {6, 1, 0.4f}, {11, 1, 0}, {50, 1, 0},
                        {50, 0, 0.8f}, {50, 0.5f, 0.4f}, {6, 0.5f, 0.6f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.distance << " / " << c.blend);
    s->transform()->SetPosition({10, 0, c.distance});
    s->spatialBlend = c.blend;
    EXPECT_NEAR(s->EffectiveGain(), c.gain, 1e-5);
  }
}

// ---- what the mix sounds like (OpenAL Soft loopback) ---------------------------------------

class LoopbackAudioTest : public SilentAudioTest {
 protected:
  // The base class comes first because the listener needs its world. When the loopback cannot be
  // opened the test body is skipped, but GoogleTest still calls TearDown, so Close also runs after
  // a failed Open.
  void SetUp() override {
    SilentAudioTest::SetUp();
    if (!Audio::Open(AudioBackend::Loopback)) GTEST_SKIP() << "OpenAL Soft loopback not available";
    listener_ = world().CreateGameObject("Camera")->AddComponent<AudioListener>();
  }
  void TearDown() override {
    Audio::Close();
    SilentAudioTest::TearDown();
  }
  // Levels of one rendered stretch. rms() is the quadratic mean of both channels, so equal
  // channels give the level of either one.
  struct Capture {
    double left = 0, right = 0;  // RMS per channel
    int crossings = 0;           // rising zero crossings of the left channel
    double rms() const { return std::sqrt((left * left + right * right) / 2); }
  };
  // Pulls the given time out of the mixer as interleaved stereo floats and measures it. It does
  // not run a game frame, so tests that move a transform call Frame() first. The time must cover
  // at least one frame, since the sums are divided by the count.
  Capture Render(float seconds) {
    int frames = int(seconds * Audio::kLoopbackRate);
    std::vector<float> buf(size_t(frames) * 2);
    EXPECT_TRUE(Audio::RenderLoopback(buf.data(), frames));
    Capture c;
    for (int i = 0; i < frames; ++i) {
      c.left += buf[2 * i] * buf[2 * i];
      c.right += buf[2 * i + 1] * buf[2 * i + 1];
      // A tone of f Hz gives about f * seconds crossings. The first frame has no predecessor and
      // is left out.
      if (i > 0 && buf[2 * (i - 1)] < 0 && buf[2 * i] >= 0) ++c.crossings;
    }
    c.left = std::sqrt(c.left / frames);
    c.right = std::sqrt(c.right / frames);
    return c;
  }
  AudioListener* listener_ = nullptr;
};

TEST_F(LoopbackAudioTest, ClipIsHeardWhilePlayingAndNotAfterStop) {
  EXPECT_LT(Render(0.05f).rms(), 1e-6);
  auto clip = Sine(1.0f);
  AudioSource* s = MakeSource(clip.get());
  s->Play();
  Capture on = Render(0.1f);
  // A sine of amplitude 0.5 has an RMS of about 0.35, so 0.1 tells sound from silence and leaves
  // room for the mixer's own gain.
  EXPECT_GT(on.rms(), 0.1);
  EXPECT_NEAR(on.left, on.right, on.left * 0.05);  // 2D sounds sit in the middle
  s->Pause();
  // The limit is looser than after Stop because no settling render comes first, so the end of the
  // sound may still be in this capture.
  EXPECT_LT(Render(0.05f).rms(), 1e-3);
  s->UnPause();
  EXPECT_GT(Render(0.05f).rms(), 0.1);
  s->Stop();
  Render(0.01f);  // OpenAL fades a stopped voice out over a few samples
  EXPECT_LT(Render(0.05f).rms(), 1e-6);
}

TEST_F(LoopbackAudioTest, QuieterWithDistanceAndSilentPastMaxDistance) {
  auto clip = Sine(2.0f);
  AudioSource* s = MakeSource(clip.get(), 1, true);
  s->spatialBlend = 1;
  s->maxDistance = 20;
  s->Play();
  std::vector<double> levels;
  // With a minDistance of 1, 10.5 is half-way to 20: 1 - 9.5/19 = 0.5. At 19 about 5% is left, and
  // 25 lies past the end. The clip loops, so it cannot run out during the renders.
  for (float d : {0.5f, 10.5f, 19.f, 25.f}) {
    s->transform()->SetPosition({0, 0, d});
    Frame();
    Render(0.02f);  // let the gain change settle
    levels.push_back(Render(0.1f).rms());
  }
  EXPECT_GT(levels[0], 0.1);
  EXPECT_NEAR(levels[1] / levels[0], 0.5, 0.05);  // linear: half-way is half as loud
  EXPECT_LT(levels[2], levels[1]);
  EXPECT_LT(levels[3], 1e-4);

  // The listener follows its transform: walking up to the source makes it loud again.
  listener_->transform()->SetPosition({0, 0, 24});
  // The source is still at z = 25, so the listener is now 1 unit away. The frame has to run before
  // rendering for the mixer to hear from the new place.
  Frame();
  Render(0.02f);
  EXPECT_GT(Render(0.1f).rms(), 0.1);
}

TEST_F(LoopbackAudioTest, SpatialSoundsPanTowardsTheirSide) {
  auto clip = Sine(2.0f);
  AudioSource* s = MakeSource(clip.get(), 1, true);
  s->spatialBlend = 1;
  s->transform()->SetPosition({3, 0, 0});  // to the listener's right
  s->Play();
  Frame();
  Render(0.02f);
  Capture right = Render(0.1f);
  // The source stays at x = 3 for the whole test. Only the listener turns afterwards, so the
  // second half depends on its orientation and not on its position.
  EXPECT_GT(right.right, right.left * 2);
  listener_->transform()->SetEulerAngles({0, 180, 0});  // turn round: now on the left
  Frame();
  Render(0.02f);
  Capture left = Render(0.1f);
  EXPECT_GT(left.left, left.right * 2);
}

TEST_F(LoopbackAudioTest, PitchRaisesFrequencyAndShortensTheSound) {
  auto clip = Sine(1.0f, 440);
  AudioSource* s = MakeSource(clip.get(), 2);
  s->Play();
  Capture c = Render(0.2f);
  EXPECT_NEAR(c.crossings, 176, 4);  // 880 Hz over 0.2 s
  // At pitch 2 the 1 s clip lasts 0.5 s. The step covers all of that by itself, without counting
  // on the 0.2 s rendered above to move the source's clock.
  engine_->Step(0.55f);
  EXPECT_FALSE(s->isPlaying());
  Render(0.01f);
  EXPECT_LT(Render(0.05f).rms(), 1e-6);
}

TEST_F(LoopbackAudioTest, OneShotsMixOverTheMainVoiceAndDieWithTheSource) {
  auto clip = Sine(1.0f);
  AudioSource* s = MakeSource(clip.get());
  s->PlayOneShot(clip.get());
  double one = Render(0.05f).rms();
  // Stop has to end one-shots as well. If the first one went on, three voices would sound below
  // and the ratio would no longer be 2.
  s->Stop();
  s->PlayOneShot(clip.get());
  s->PlayOneShot(clip.get());  // in phase: twice the amplitude
  double two = Render(0.05f).rms();
  EXPECT_NEAR(two / one, 2.0, 0.1);
  // Checked without a Frame in between: destroying the object must itself silence voices that are
  // still far from their end.
  world().DestroyImmediate(s->gameObject());
  Render(0.01f);
  EXPECT_LT(Render(0.05f).rms(), 1e-6);
}

TEST_F(LoopbackAudioTest, ReopeningTheBackendKeepsClocksAndSilencesVoices) {
  auto clip = Sine(1.0f);
  AudioSource* s = MakeSource(clip.get());
  s->Play();
  EXPECT_GT(Render(0.05f).rms(), 0.1);
  Audio::Close();
  // With the backend closed the call has to return false before it touches the buffer, which is
  // null here.
  EXPECT_FALSE(Audio::RenderLoopback(nullptr, 10));
  engine_->Step(0.3f);
  EXPECT_TRUE(s->isPlaying());  // the clock goes on silently
  ASSERT_TRUE(Audio::Open(AudioBackend::Loopback));
  // The source still counts as playing, 0.3 s into a 1 s clip, but its voice went with the old
  // backend. Reopening does not bring it back; only a new Play is heard.
  EXPECT_LT(Render(0.05f).rms(), 1e-6);
  s->Play();
  EXPECT_GT(Render(0.05f).rms(), 0.1);
}

// ---- generated sounds ------------------------------------------------------------------------

TEST(GeneratedSounds, EveryListedNameLoadsAsASound) {
  std::ifstream in(std::filesystem::path(SC_TEST_CONTENT_DIR) / "Sounds/SoundList.json");
  ASSERT_TRUE(in);
  Json list = Json::parse(in);
  // The sounds are build products, so a tree where they were not generated skips the test and does
  // not fail it.
  if (!std::filesystem::exists(std::filesystem::path(SC_TEST_GENERATED_DIR) / "Sounds/Effects"))
    GTEST_SKIP() << "sounds not generated (build the `sounds` target)";
  // Two roots are set because the list belongs to the content directory while the sounds are in
  // the generated one.
  Resources::SetRoots({SC_TEST_CONTENT_DIR, SC_TEST_GENERATED_DIR});
  for (const char* kind : {"effects", "musics"}) {
    std::string folder = std::string("Sounds/") + (kind[0] == 'e' ? "Effects" : "Musics");
    ASSERT_TRUE(list[kind].is_array());
    for (const Json& e : list[kind]) {
      std::string name = e.at("name");
      SCOPED_TRACE(name);
      // Load returns a plain pointer that this test does not delete. It must not be used after
      // UnloadAll at the end.
      AudioClip* c = Resources::Load<AudioClip>(folder + "/" + name);
      ASSERT_TRUE(c);
      EXPECT_EQ(c->name(), name);
      EXPECT_EQ(c->channels(), 1);
      EXPECT_EQ(c->frequency(), 22050);
      EXPECT_GT(c->length(), 0.03f);
      int peak = 0;
      for (int16_t v : c->data()) peak = std::max(peak, std::abs(int(v)));
      // About 9% of full scale, enough to catch a file that loads but is almost silent.
      EXPECT_GT(peak, 3000);
    }
    // Every listed name has loaded by now, so with distinct names an equal count means the folder
    // holds no WAV that the list does not mention.
    EXPECT_EQ(Resources::List(folder, {".wav"}).size(), list[kind].size());
  }
  Resources::UnloadAll();
}

}  // namespace
}  // namespace sc
