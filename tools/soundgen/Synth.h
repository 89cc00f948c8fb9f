#pragma once
// Deterministic sound synthesis: the same voice and parameters always give the same samples.
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace soundgen {

constexpr int kRate = 22050;

// Voices: blip, coin, jingle, whoosh, explosion, impact, voice, laser, charge, rumble, bubble,
// crackle (effects) and music (a seamless loop).
bool KnownVoice(const std::string& voice);

// Mono samples in -1..1, peak-normalised to the entry's "volume". `seed` varies the noise.
// Throws std::invalid_argument with a readable message for a bad parameter.
std::vector<float> Synthesise(const nlohmann::json& entry, uint64_t seed);

std::vector<int16_t> ToPcm16(const std::vector<float>& s);
std::vector<uint8_t> WavBytes(const std::vector<int16_t>& pcm, int rate);

}  // namespace soundgen
