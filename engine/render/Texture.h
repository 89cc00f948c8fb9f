#pragma once
// Texture: an RGBA8 image on the CPU, uploaded to the GPU by the renderer when first drawn and
// again whenever `version` changes. Sprite: a rectangle of a texture (pixels) with a pivot and
// optional nine-slice borders. Textures load from PNG ("Sprites/Coin" → Sprites/Coin.png);
// UI and sprite renderers draw them. A texture read from a file knows its size at once and
// decodes its pixels when first asked for them (EnsurePixels), so a headless run, where
// nothing draws, never pays for decoding. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace sc {

class Texture : public Object {
 public:
  ~Texture() override;
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4, first row at the top (see EnsurePixels)
  bool linearFilter = true;
  uint32_t version = 1;         // bump after editing pixels
  uint32_t gpuHandle = 0;       // renderer-owned
  uint32_t gpuVersion = 0;      // renderer-owned
  static Texture* White();      // a 1×1 white texture for untextured quads

  // Pixels of a texture loaded from a file are decoded here, once, on first use. False (one
  // log line, pixels left empty, drawn white) when the file cannot be decoded.
  bool EnsurePixels();
  // Whether the pixels still wait in `file` (the loaders set this; tests read it).
  bool pixelsPending() const { return !pendingFile_.empty(); }
  void SetPendingFile(std::string file) { pendingFile_ = std::move(file); }
  // Called with a texture being destroyed, so the renderer frees its GPU copy.
  static void (*onDestroy)(Texture&);

 private:
  std::string pendingFile_;
};

class Sprite : public Object {
 public:
  Texture* texture = nullptr;
  Vec4 rect{0, 0, 0, 0};        // x, y, width, height in texture pixels (y from the top)
  Vec2 pivot{0.5f, 0.5f};
  Vec4 border{0, 0, 0, 0};      // left, bottom, right, top in pixels, for sliced images
  float pixelsPerUnit = 100;
  // UV corners (bottom-left, top-right) of rect in the texture.
  Vec4 uv() const;
};

}  // namespace sc
