// imagecheck FILE [--min-colors N] [--max-dominant F]: fails (exit 1) when a PNG looks blank —
// fewer distinct colours than N (default 32) or one colour covering more than F of it
// (default 0.9). CI runs it on a rendered screenshot.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/render/Renderer.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: imagecheck FILE [--min-colors N] [--max-dominant F]\n");
    return 2;
  }
  std::string file = argv[1];
  int minColors = 32;
  float maxDominant = 0.9f;
  for (int i = 2; i + 1 < argc; i += 2) {
    if (!std::strcmp(argv[i], "--min-colors")) minColors = std::atoi(argv[i + 1]);
    else if (!std::strcmp(argv[i], "--max-dominant")) maxDominant = float(std::atof(argv[i + 1]));
    else {
      std::fprintf(stderr, "imagecheck: unknown option %s\n", argv[i]);
      return 2;
    }
  }
  sc::Image img;
  if (!sc::Renderer::ReadPng(file, img)) {
    std::fprintf(stderr, "imagecheck: %s cannot be read\n", file.c_str());
    return 1;
  }
  float dominant = 1;
  int colors = sc::Renderer::DistinctColors(img, &dominant);
  bool ok = colors >= minColors && dominant <= maxDominant;
  std::printf("imagecheck: %s %dx%d, %d colours, most common covers %.1f%%: %s\n", file.c_str(), img.width, img.height, colors,
              dominant * 100, ok ? "ok" : "looks blank");
  return ok ? 0 : 1;
}
