/*
 * Manages a texture's late decoding and the notice given when it dies, and maps sprite rectangles
 * to texture coordinates.
 */
#include "engine/render/Texture.h"

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace sc {

void (*Texture::onDestroy)(Texture&) = nullptr;

Texture::~Texture() {
  // A zero handle means there is no GPU copy to free.
  if (onDestroy && gpuHandle) onDestroy(*this);
}

Texture* Texture::White() {
  static Texture* t = [] {
    auto* w = new Texture();  // lives for the whole program
    w->width = 1;
    w->height = 1;
    w->pixels = {255, 255, 255, 255};
    w->SetName("White");
    return w;
  }();
  return t;
}

bool Texture::EnsurePixels() {
  if (pendingFile_.empty()) return true;
  // The path is taken out before reading, so a bad file is tried and logged once, not on every
  // draw.
  std::string file = std::move(pendingFile_);
  pendingFile_.clear();
  Image img;
  if (!Renderer::ReadPng(file, img)) return false;  // ReadPng logged why
  if (img.width != width || img.height != height) {
    Log::Warning(Str("texture '", name(), "': '", file, "' changed size since it was loaded; drawn white"));
    return false;
  }
  pixels = std::move(img.rgba);
  ++version;
  return true;
}

Vec4 Sprite::uv() const {
  // Without a sized texture the full range is returned, which avoids dividing by zero.
  if (!texture || texture->width == 0 || texture->height == 0) return {0, 0, 1, 1};
  float w = float(texture->width), h = float(texture->height);
  return {rect.x / w, rect.y / h, (rect.x + rect.z) / w, (rect.y + rect.w) / h};
}

}  // namespace sc
