// Replays the kept inputs of every fuzz target: fuzz/corpus/<target>/ and fuzz/crashes/<target>/.
// An input that crashes fails the run (the sanitizer build reports what it broke).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/FuzzTarget.h"

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const fs::path root = argc > 1 ? fs::path(argv[1]) : fs::path(SC_FUZZ_ROOT);
  int inputs = 0;
  for (const auto& t : sc::fuzz::Targets()) {
    int n = 0;
    for (const char* kind : {"corpus", "crashes"}) {
      const fs::path dir = root / kind / t.name;
      if (!fs::is_directory(dir)) continue;
      for (const auto& f : fs::directory_iterator(dir)) {
        if (!f.is_regular_file()) continue;
        std::ifstream in(f.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        t.fn(bytes.data(), bytes.size());
        ++n;
      }
    }
    std::printf("%s: %d inputs replayed\n", t.name, n);
    inputs += n;
  }
  if (inputs == 0) {
    std::printf("no inputs found under %s\n", root.c_str());
    return 1;
  }
  std::printf("replayed %d inputs, none crashed\n", inputs);
  return 0;
}
