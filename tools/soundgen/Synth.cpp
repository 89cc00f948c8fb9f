/*
 * Turns a JSON entry and a seed into a mono waveform, then into 16-bit samples and the bytes of a
 * WAV. Synthesise refuses an unknown voice, reads its settings through Params, which checks
 * ranges, and draws noise from one seeded Rng. Music writes a whole score by itself, while the
 * other voices share one sample loop with running phases and filters; both paths end in the same
 * peak normalisation. Since all randomness comes from a single stream, adding, removing or
 * reordering draws changes the sound a given seed makes.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <stdexcept>

namespace soundgen {

namespace {

constexpr double kTau = 2 * std::numbers::pi;

// splitmix64: small, fast and the same everywhere.
struct Rng {
  uint64_t s;
  uint64_t Next() {
    // The state steps by a fixed odd constant and the mixing works on a copy, so a seed of zero
    // works as well as another.
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Dropping 11 bits leaves 53, which a double holds exactly, so the result can be 0 but never 1.
  double Uniform() { return double(Next() >> 11) / double(1ull << 53); }  // 0..1
  double Noise() { return Uniform() * 2 - 1; }
};

// Chamberlin state-variable filter; cut-off kept where it stays stable at 22050 Hz.
struct Svf {
  // State carried from sample to sample: a filter needs its own Svf, started at zero for each
  // sound.
  double low = 0, band = 0;
  // q is damping, so a smaller value rings more and passes a narrower band. The order matters: low
  // uses the previous band, and high uses the new low.
  double Step(double in, double cutoff, double q, bool bandpass) {
    double f = 2 * std::sin(std::numbers::pi * std::clamp(cutoff, 20.0, 4000.0) / kRate);
    low += f * band;
    double high = in - low - q * band;
    band += f * high;
    return bandpass ? band : low;
  }
};

struct Params {
  // Held by reference, so the JSON entry must outlive this object.
  const nlohmann::json& j;
  // A missing key gives the default, which is not range-checked; a present one must be a number
  // from lo to hi inclusive.
  double Num(const char* key, double def, double lo, double hi) const {
    if (!j.contains(key)) return def;
    const auto& v = j[key];
    if (!v.is_number()) throw std::invalid_argument(std::string("\"") + key + "\" must be a number");
    double d = v.get<double>();
    // Written as a negated test so that NaN, which fails both comparisons, is refused too.
    if (!(d >= lo && d <= hi))
      throw std::invalid_argument(std::string("\"") + key + "\" must be within " + std::to_string(lo) + " .. " + std::to_string(hi));
    return d;
  }
};

double Lerp(double a, double b, double t) { return a + (b - a) * t; }
// Exponential glide from a to b (both > 0), t in 0..1.
double Glide(double a, double b, double t) { return a * std::pow(b / a, t); }
// Linear ramp from 0 to 1 over a seconds; a zero length skips the ramp and the division.
double Attack(double t, double a) { return a > 0 ? std::min(1.0, t / a) : 1.0; }
double Semitones(double hz, double st) { return hz * std::pow(2.0, st / 12.0); }

// A new effect needs its name here, a row in defs and a branch in the sample loop of Synthesise.
// Without the row, defs.at throws; without the branch, the sound is silent.
const std::set<std::string>& Voices() {
  static const std::set<std::string> v = {"blip",  "coin",   "jingle", "whoosh", "explosion", "impact", "voice",
                                          "laser", "charge", "rumble", "bubble", "crackle",   "music"};
  return v;
}

// Formant centres (Hz) of a few vowels.
void Formants(const std::string& vowel, double f[3]) {
  static const struct {
    const char* v;
    double f1, f2, f3;
  } table[] = {{"a", 800, 1150, 2900}, {"e", 400, 1700, 2600}, {"i", 300, 2200, 3000},
               {"o", 450, 800, 2830},  {"u", 325, 700, 2530}};
  for (auto& t : table)
    if (vowel == t.v) {
      f[0] = t.f1, f[1] = t.f2, f[2] = t.f3;
      return;
    }
  throw std::invalid_argument("\"vowel\" must be one of a, e, i, o, u");
}

std::vector<float> Music(const Params& p, Rng& rng) {
  // At 120 beats a minute a beat lasts 0.5 s, so the default 8 bars of 4 beats give 16 s, or
  // 352800 samples.
  const double bpm = p.Num("tempo", 120, 40, 240);
  const int bars = int(p.Num("bars", 8, 1, 32));
  const double root = p.Num("pitch", 110, 40, 440);
  const double beat = 60.0 / bpm;
  const size_t total = size_t(std::lround(bars * 4 * beat * kRate));
  std::vector<float> out(total, 0.0f);
  // A minor-key progression, two bars per chord (i, VI, III, VII), in semitones from the root.
  static const int chords[4][3] = {{0, 3, 7}, {-4, 0, 3}, {3, 7, 10}, {-2, 2, 5}};
  // Adds one note to the mix, so notes may overlap. The sum can exceed 1 here; Synthesise scales
  // it afterwards.
  auto note = [&](double start, double len, double hz, double amp, int shape) {
    size_t a = size_t(start * kRate), n = size_t(len * kRate);
    for (size_t i = 0; i < n && a + i < total; ++i) {
      double t = double(i) / kRate;
      double ph = std::fmod(hz * t, 1.0);
      double w = shape == 0 ? std::sin(kTau * ph) : (ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph);  // sine / triangle
      // Three factors: a 5 ms rise, a decay to about 5% at the end, and a linear fade over the
      // last 10 ms so the note ends without a click.
      double env = Attack(t, 0.005) * std::exp(-3.0 * t / len) * std::min(1.0, (len - t) / 0.01);
      out[a + i] += float(amp * w * env);
    }
  };
  // The last bass note, arpeggio note, kick and hat all end before the buffer does, so repeating
  // the loop cuts off no tail. Longer note lengths would break that.
  const int steps = bars * 8;  // eighth notes
  for (int s = 0; s < steps; ++s) {
    const int bar = s / 8;
    // The four chords take 8 bars, so a bar count that is not a multiple of 8 loops back from the
    // middle of the progression.
    const int* ch = chords[(bar / 2) % 4];
    const double t = s * beat / 2;
    if (s % 2 == 0) note(t, beat * 0.9, Semitones(root, ch[0]), 0.35, 0);  // bass on the beat
    // Indices into the chord's three tones, one per eighth note; root * 4 puts them two octaves
    // above the bass root.
    static const int arp[8] = {0, 1, 2, 1, 0, 2, 1, 2};
    note(t, beat * 0.45, Semitones(root * 4, ch[arp[s % 8]]), 0.15, 1);
    // Drums: a kick on beats 1 and 3, a hat on the off-beats.
    size_t a = size_t(t * kRate);
    if (s % 4 == 0)
      for (size_t i = 0; i < size_t(0.15 * kRate) && a + i < total; ++i) {
        double u = double(i) / kRate;
        out[a + i] += float(0.5 * std::sin(kTau * Glide(120, 45, u / 0.15) * u) * std::exp(-u * 25));
      }
    // The hats are the only part of the music that draws from rng, so the seed changes nothing
    // else in it.
    if (s % 2 == 1)
      for (size_t i = 0; i < size_t(0.04 * kRate) && a + i < total; ++i)
        out[a + i] += float(0.08 * rng.Noise() * std::exp(-double(i) / kRate * 90));
  }
  return out;
}

}  // namespace

bool KnownVoice(const std::string& voice) { return Voices().count(voice) > 0; }

std::vector<float> Synthesise(const nlohmann::json& entry, uint64_t seed) {
  const std::string voice = entry.value("voice", "");
  if (!KnownVoice(voice)) throw std::invalid_argument("unknown voice \"" + voice + "\"");
  Params p{entry};
  Rng rng{seed};
  std::vector<float> out;
  if (voice == "music") {
    out = Music(p, rng);
  } else {
    // Defaults per voice: duration (s), start and end pitch (Hz).
    struct Def {
      double dur, f0, f1;
    };
    static const std::map<std::string, Def> defs = {
        {"blip", {0.12, 880, 1320}},   {"coin", {0.3, 988, 1319}},     {"jingle", {0.9, 523, 523}},
        {"whoosh", {0.4, 400, 2400}},  {"explosion", {1.2, 2500, 80}}, {"impact", {0.25, 160, 45}},
        {"voice", {0.45, 180, 140}},   {"laser", {0.5, 1400, 300}},    {"charge", {1.2, 200, 900}},
        {"rumble", {2.0, 180, 90}},    {"bubble", {0.4, 400, 1200}},   {"crackle", {1.0, 1800, 900}},
    };
    // Cannot miss for a name that passed KnownVoice, as long as both tables agree; music has no
    // row because it branched off above.
    const Def d = defs.at(voice);
    const double dur = p.Num("duration", d.dur, 0.03, 10);
    const double f0 = p.Num("pitch", d.f0, 20, 8000);
    const double f1 = p.Num("pitchEnd", d.f1, 20, 8000);
    const size_t n = size_t(dur * kRate);
    out.assign(n, 0.0f);
    Svf f, g, h;
    // Phases count cycles and grow by hz / kRate per sample. Computing them as hz * t instead
    // would bend the pitch wrongly while hz changes.
    double phase = 0, phase2 = 0;
    // Voice-specific values drawn once per sound.
    std::vector<double> events;
    // Drawn for each effect, though only bubble and crackle use the times. A different count
    // therefore shifts the noise of other voices as well. A fraction is cut off: 6.7 gives 6
    // events.
    const double count = p.Num("count", voice == "bubble" ? 6 : 14, 1, 64);
    for (int i = 0; i < int(count); ++i) events.push_back(rng.Uniform() * dur * 0.9);
    std::sort(events.begin(), events.end());
    double formant[3] = {800, 1150, 2900};
    if (voice == "voice") Formants(entry.value("vowel", std::string("a")), formant);
    std::vector<int> notes{0, 4, 7, 12};
    if (entry.contains("notes")) {
      // Checked for effects of all kinds, although only jingle plays the notes.
      const auto& js = entry["notes"];
      if (!js.is_array() || js.empty()) throw std::invalid_argument("\"notes\" must be a non-empty list of semitones");
      notes.clear();
      for (const auto& x : js) {
        if (!x.is_number_integer() || std::abs(x.get<int>()) > 48) throw std::invalid_argument("\"notes\" holds whole semitones within ±48");
        notes.push_back(x.get<int>());
      }
    }
    const double noiseMix = p.Num("noise", 0.3, 0, 1);
    for (size_t i = 0; i < n; ++i) {
      // t is the time in seconds and u the progress from 0 up to, but not including, 1.
      const double t = double(i) / kRate, u = t / dur;
      const double fade = std::min(1.0, (dur - t) / 0.01);  // no click at the end
      double s = 0;
      if (voice == "blip") {
        // The glide is over at half the duration, and the end pitch holds from there.
        phase += Glide(f0, f1, std::min(1.0, u * 2)) / kRate;
        double w = std::sin(kTau * phase) + 0.3 * std::sin(3 * kTau * phase);
        s = w * Attack(t, 0.004) * std::exp(-5 * u);
      } else if (voice == "coin") {
        // The jump to the second pitch comes after 70 ms, whatever the duration.
        double hz = t < 0.07 ? f0 : f1;
        phase += hz / kRate;
        s = (std::fmod(phase, 1.0) < 0.5 ? 0.6 : -0.6) * Attack(t, 0.002) * std::exp(-4 * u);
      } else if (voice == "jingle") {
        // One slot more than there are notes, so the last note rings for two. With the defaults,
        // 0.9 s over 5 slots gives 0.18 s each; at t = 0.8 the slot index 4 is held at note 3,
        // which started at 0.54 s.
        const double step = dur / double(notes.size() + 1);
        size_t k = std::min(notes.size() - 1, size_t(t / step));
        double local = t - double(k) * step;
        double hz = Semitones(f0, notes[k]);
        phase += hz / kRate;
        double ph = std::fmod(phase, 1.0);
        double tri = ph < 0.5 ? 4 * ph - 1 : 3 - 4 * ph;
        double len = k + 1 == notes.size() ? dur - double(k) * step : step;
        s = (0.7 * tri + 0.3 * std::sin(2 * kTau * phase)) * Attack(local, 0.005) * std::exp(-3 * local / len);
      } else if (voice == "whoosh") {
        // The sine eases the sweep: it moves quickly at first and settles towards f1.
        double centre = Glide(f0, f1, std::sin(std::numbers::pi * u * 0.5));
        s = f.Step(rng.Noise(), centre, 0.5, true) * std::pow(std::sin(std::numbers::pi * u), 2) * 2;
      } else if (voice == "explosion") {
        double body = f.Step(rng.Noise(), Glide(f0, f1, std::min(1.0, u * 1.5)), 1.2, false);
        phase += Glide(70, 30, u) / kRate;
        double thump = std::sin(kTau * phase) * std::exp(-t * 6);
        s = (body * 1.5 + thump) * Attack(t, 0.003) * std::exp(-3.5 * u);
      } else if (voice == "impact") {
        // The pitch falls within 80 ms regardless of duration; a longer impact only lengthens the
        // tail.
        phase += Glide(f0, f1, std::min(1.0, t / 0.08)) / kRate;
        double thump = std::sin(kTau * phase) * std::exp(-t * 18);
        double click = f.Step(rng.Noise(), 2500, 1.0, false) * std::exp(-t * 70);
        s = thump * (1 - noiseMix * 0.5) + click * noiseMix * 2;
      } else if (voice == "voice") {
        double hz = Lerp(f0, f1, u) * (1 + 0.02 * std::sin(kTau * 5.5 * t));
        phase += hz / kRate;
        double pulse = 1 - 2 * std::fmod(phase, 1.0);  // bright glottal-like saw
        double breath = rng.Noise() * noiseMix;
        double src = pulse + breath;
        // Three band-pass filters run side by side on the same source, one per formant, and so
        // need separate state.
        s = f.Step(src, formant[0], 0.15, true) + 0.6 * g.Step(src, formant[1], 0.15, true) +
            0.3 * h.Step(src, formant[2], 0.2, true);
        // The swell reaches zero at u of about 0.91, and the rest of the sound stays silent.
        s *= Attack(t, 0.03) * std::sin(std::numbers::pi * std::min(1.0, u * 1.1));
      } else if (voice == "laser") {
        double hz = Glide(f0, f1, u);
        phase2 += 30.0 / kRate;
        phase += hz * (1 + 0.05 * std::sin(kTau * phase2)) / kRate;
        double saw = 1 - 2 * std::fmod(phase, 1.0);
        s = f.Step(saw, 3500, 0.7, false) * Attack(t, 0.005) * std::exp(-1.5 * u);
      } else if (voice == "charge") {
        double hz = Glide(f0, f1, u);
        phase += hz / kRate;
        // The tremolo speeds up from 4 to 16 Hz while the level climbs over the first 70% of the
        // sound.
        phase2 += Lerp(4, 16, u) / kRate;
        double tone = std::sin(kTau * phase) + 0.4 * std::sin(2 * kTau * phase);
        double shimmer = f.Step(rng.Noise(), hz * 3, 0.4, true) * noiseMix;
        s = (tone + shimmer) * (0.6 + 0.4 * std::sin(kTau * phase2)) * Attack(t, dur * 0.7);
      } else if (voice == "rumble") {
        phase2 += 3.0 / kRate;
        double low = f.Step(rng.Noise(), Glide(f0, f1, u), 0.8, false);
        s = low * 3 * (0.7 + 0.3 * std::sin(kTau * phase2)) * Attack(t, 0.15) * std::min(1.0, (1 - u) * 3);
      } else if (voice == "bubble") {
        // A bubble lasts 60 ms from its event time, overlapping bubbles add up, and later ones
        // start up to 18% higher.
        for (double e : events) {
          double lt = t - e;
          if (lt < 0 || lt > 0.06) continue;
          double hz = Glide(f0, f1, lt / 0.06) * (1 + 0.2 * (e / dur));
          s += std::sin(kTau * hz * lt) * std::exp(-lt * 60);
        }
        s += g.Step(rng.Noise(), 1200, 0.7, true) * noiseMix * std::sin(std::numbers::pi * u);
      } else if (voice == "crackle") {
        double hiss = f.Step(rng.Noise(), Glide(f0, f1, u), 0.9, true) * 0.5;
        double pops = 0;
        // The number of draws per sample depends on how many pops are sounding, so event times
        // also affect the hiss that follows.
        for (double e : events) {
          double lt = t - e;
          if (lt >= 0 && lt < 0.01) pops += rng.Noise() * std::exp(-lt * 500);
        }
        s = (hiss + pops * 1.5) * Attack(t, 0.05) * std::min(1.0, (1 - u) * 4);
      }
      out[i] = float(s * fade);
    }
  }
  // Peak-normalise so every sound has the loudness its entry asks for.
  const double volume = p.Num("volume", 0.8, 0.05, 1);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  // A silent buffer stays as it is, which avoids dividing by zero. Otherwise, with a peak of 2.5
  // and volume 0.8, a sample of -1.25 becomes -0.4.
  if (peak > 0)
    for (float& v : out) v = float(v / peak * volume);
  return out;
}

// Scaling by 32767 on both sides keeps the range symmetric, so -32768 never appears; 0.8 becomes
// 26214.
std::vector<int16_t> ToPcm16(const std::vector<float>& s) {
  std::vector<int16_t> out(s.size());
  for (size_t i = 0; i < s.size(); ++i) out[i] = int16_t(std::lround(std::clamp(s[i], -1.0f, 1.0f) * 32767));
  return out;
}

// Builds a 44-byte header followed by the samples. Bytes are split off by shifting, so the file is
// little-endian on any host.
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& pcm, int rate) {
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  auto tag = [&](const char* t) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(t[i]));
  };
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  tag("RIFF");
  // The RIFF size leaves out its own 8 leading bytes: 44 - 8 = 36, plus the data.
  u32(36 + bytes);
  tag("WAVE");
  tag("fmt ");
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  // Bytes per second, at two bytes per mono sample; the next field is the size of one such frame.
  u32(uint32_t(rate * 2));
  u16(2);
  u16(16);
  tag("data");
  u32(bytes);
  for (int16_t v : pcm) u16(uint16_t(v));
  return b;
}

}  // namespace soundgen
