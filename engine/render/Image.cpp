// PNG reading and writing, and texture/sprite loading through the resource database.
#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"

// Static copies, so another module using stb in its own file cannot clash at link time.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace sc {

// Pixels lie row by row, four bytes each, so (x, y) starts at byte (y * width + x) * 4: in an
// image 10 wide, (3, 2) starts at byte 92. Coordinates outside the image give the clear colour
// instead of indexing past the buffer.
Color Image::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return Color::Clear();
  const uint8_t* p = &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4];
  return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

bool Renderer::WritePng(const std::string& file, const Image& img) {
  if (img.empty()) {
    Log::Error(Str("screenshot '", file, "': no frame was drawn"));
    return false;
  }
  // Passing an error code keeps create_directories from throwing. Its value is not looked at,
  // since a folder that could not be made shows up as a failed write below.
  std::error_code ec;
  auto parent = std::filesystem::path(file).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ec);
  if (!stbi_write_png(file.c_str(), img.width, img.height, 4, img.rgba.data(), img.width * 4)) {
    Log::Error(Str("could not write PNG '", file, "'"));
    return false;
  }
  return true;
}

// The last argument of stbi_load asks for four channels whatever the file holds, which is why the
// copy takes w * h * 4 bytes. On failure img keeps its old contents.
bool Renderer::ReadPng(const std::string& file, Image& img) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Warning(Str("could not read PNG '", file, "': ", stbi_failure_reason()));
    return false;
  }
  img.width = w;
  img.height = h;
  img.rgba.assign(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return true;
}

// Counts pixels by RGB and ignores alpha. With three red pixels and one blue it returns 2 and sets
// dominantShare to 0.75; an image without pixels gives 0 and a share of 1. dominantShare may be
// null.
int Renderer::DistinctColors(const Image& img, float* dominantShare) {
  std::unordered_map<uint32_t, int> counts;
  size_t n = size_t(img.width) * size_t(img.height);
  for (size_t i = 0; i < n && i * 4 + 3 < img.rgba.size(); ++i) {
    const uint8_t* p = &img.rgba[i * 4];
    ++counts[uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16];
  }
  int top = 0;
  for (auto& [c, k] : counts) top = std::max(top, k);
  if (dominantShare) *dominantShare = n ? float(top) / float(n) : 1.0f;
  return int(counts.size());
}

namespace {

// Reads the size from the PNG header now and leaves the pixels to Texture::EnsurePixels: only
// the renderer reads them.
std::unique_ptr<Texture> LoadTexture(const std::filesystem::path& file, const std::string& path) {
  int w = 0, h = 0, n = 0;
  if (!stbi_info(file.string().c_str(), &w, &h, &n) || w <= 0 || h <= 0) {
    Log::Warning(Str("could not read PNG '", file.string(), "': ", stbi_failure_reason()));
    return nullptr;
  }
  auto t = std::make_unique<Texture>();
  t->width = w;
  t->height = h;
  t->SetName(path);
  t->SetPendingFile(file.string());
  // Without deferred decoding, a file whose header reads well but whose pixels do not decode fails
  // the load here.
  if (!Resources::DeferDecoding() && !t->EnsurePixels()) return nullptr;
  return t;
}

// A sprite file is its whole image; the texture is owned by the sprite.
class FileSprite : public Sprite {
 public:
  std::unique_ptr<Texture> owned;
};

// Initialising this constant registers the loaders. Both claim .png, so the requested type decides
// which one runs, and the sprite loader builds a texture of its own.
const bool g_loaders = [] {
  Resources::RegisterLoader(std::type_index(typeid(Texture)), {".png"},
                            [](const std::filesystem::path& f, const std::string& p) -> std::unique_ptr<Object> { return LoadTexture(f, p); });
  Resources::RegisterLoader(std::type_index(typeid(Sprite)), {".png"},
                            [](const std::filesystem::path& f, const std::string& p) -> std::unique_ptr<Object> {
                              auto t = LoadTexture(f, p);
                              if (!t) return nullptr;
                              auto s = std::make_unique<FileSprite>();
                              s->rect = {0, 0, float(t->width), float(t->height)};
                              // The plain pointer has to be taken before the move on the next
                              // line, which leaves t null.
                              s->texture = t.get();
                              s->owned = std::move(t);
                              s->SetName(p);
                              return s;
                            });
  return true;
}();

}  // namespace

}  // namespace sc
