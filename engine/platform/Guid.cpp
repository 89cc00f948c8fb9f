/*
 * Turns 16 random bytes into identifier text. Both methods share one generator, seeded from
 * random_device on first use; drawing from it takes no lock, so calls must not overlap between
 * threads.
 */
#include "engine/platform/Guid.h"

#include <array>
#include <cstdint>
#include <random>

namespace sc {

namespace {
std::array<uint8_t, 16> RandomBytes() {
  static std::random_device rd;
  static std::mt19937_64 gen([] {
    std::seed_seq seq{rd(), rd(), rd(), rd(), rd(), rd(), rd(), rd()};
    return std::mt19937_64(seq);
  }());
  std::array<uint8_t, 16> b{};
  for (int i = 0; i < 16; i += 8) {
    uint64_t v = gen();
    for (int k = 0; k < 8; ++k) b[i + k] = uint8_t(v >> (8 * k));
  }
  return b;
}
const char* kHex = "0123456789abcdef";
}  // namespace

std::string Guid::NewGuid() {
  auto b = RandomBytes();
  // Replaces only the high hex digit: 0xab becomes 0x4b.
  b[6] = uint8_t((b[6] & 0x0f) | 0x40);  // version 4
  b[8] = uint8_t((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
  std::string s;
  for (int i = 0; i < 16; ++i) {
    // Dashes before these bytes split the 32 digits into 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) s += '-';
    s += kHex[b[i] >> 4];
    s += kHex[b[i] & 15];
  }
  return s;
}

std::string Guid::NewHex32() {
  auto b = RandomBytes();
  std::string s;
  for (uint8_t x : b) {
    s += kHex[x >> 4];
    s += kHex[x & 15];
  }
  return s;
}

}  // namespace sc
