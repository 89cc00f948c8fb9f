#pragma once
// What the render module tells the rest of the program: whether a window and GL context exist,
// what the last frame drew, and a copy of the last frame's pixels when asked for one.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace sc {

struct RenderStats {
  int frames = 0;          // frames drawn (stays 0 headless)
  int drawCalls = 0;
  int meshes = 0;
  int particles = 0;
  int lines = 0;
  int sprites = 0;
  int quads2D = 0;         // Draw2D quads drawn, or dropped headless
};

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgba;  // first row at the top
  bool empty() const { return rgba.empty(); }
  Color At(int x, int y) const;  // x, y from the top-left
};

class Renderer {
 public:
  // True while a window with a GL context is open.
  static bool active();
  static const RenderStats& stats();
  // The next drawn frame is copied into lastCapture() before it is shown.
  static void RequestCapture();
  static const Image& lastCapture();

  // PNG files (stb); false with a log line on failure.
  static bool WritePng(const std::string& file, const Image& img);
  static bool ReadPng(const std::string& file, Image& img);
  // Distinct colours of an image, and the share of its most common colour (0..1).
  static int DistinctColors(const Image& img, float* dominantShare = nullptr);
};

}  // namespace sc
