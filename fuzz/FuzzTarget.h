#pragma once
// One fuzz target per file. Built with libFuzzer (SC_LIBFUZZER) each file is a fuzzer of its
// own; built normally, every target registers itself in the replay program, which runs the
// kept corpus and every input that once crashed, so a fixed crash stays fixed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/app/Engine.h"

namespace sc::fuzz {

using TargetFn = int (*)(const uint8_t*, size_t);
struct Target {
  const char* name;
  TargetFn fn;
};
std::vector<Target>& Targets();
struct Registrar {
  Registrar(const char* name, TargetFn fn) { Targets().push_back({name, fn}); }
};

// A headless engine on the repository's content with a data folder of its own, made once per
// process; logging is silenced so the fuzzer's throughput is not spent on the console.
Engine& SharedEngine();
// The bytes as text (the JSON readers take any bytes).
inline std::string Text(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

}  // namespace sc::fuzz

#ifdef SC_LIBFUZZER
#define SC_FUZZ_TARGET(name) extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
#else
#define SC_FUZZ_TARGET(name)                                       \
  static int FuzzTarget_##name(const uint8_t* data, size_t size);  \
  static ::sc::fuzz::Registrar fuzzRegistrar_##name(#name, &FuzzTarget_##name); \
  static int FuzzTarget_##name(const uint8_t* data, size_t size)
#endif
