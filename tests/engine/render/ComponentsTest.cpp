/*
 * Checks the render components, window geometry and image files without drawing to a real window.
 * The component tests build objects from JSON, code or a scene and look at the resulting fields,
 * fallbacks and counters. The WindowMath tests feed sizes to pure functions, and the ImageFiles
 * tests write PNG files to the temporary folder and read them back. Resource roots and the
 * decoding mode are shared by the whole process, so the test that changes them also puts them
 * back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/data/SceneManager.h"
#include "engine/data/TemplateLoader.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/data/Resources.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Window.h"

namespace sc::test {

class RenderComponentsTest : public EngineTest {};

TEST_F(RenderComponentsTest, AuthoredRenderersLoadAndEachCopyOwnsItsMaterial) {
  Json j = Json::parse(R"({ "name": "Enemy", "components": [
      { "type": "MeshRenderer", "mesh": "capsule",
        "material": { "color": "#ff0000", "emission": [0.1, 0.2, 0.3], "unlit": true } },
      { "type": "LineRenderer", "positions": [[0, 0, 0], [1, 0, 0], [1, 1, 0]], "width": 0.2,
        "color": [0, 1, 0, 0.5], "useWorldSpace": false, "loop": true },
      { "type": "SpriteRenderer", "fullScreen": true, "color": [0, 0, 0, 0.25], "sortingOrder": 3 } ] })");
  int errors = 0;
  GameObject* tmpl = TemplateLoader::BuildTree(j, "inline", &errors);
  ASSERT_EQ(errors, 0);
  // Both copies come from one template, so a material shared between them would show up when one
  // copy is recoloured below.
  GameObject* a = world().Instantiate(tmpl);
  GameObject* b = world().Instantiate(tmpl);
  auto* ra = a->GetComponent<MeshRenderer>();
  auto* rb = b->GetComponent<MeshRenderer>();
  EXPECT_EQ(ra->ResolvedMesh(), Mesh::Primitive("capsule"));
  EXPECT_EQ(ra->material.color, Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(ra->material.emission.b, 0.3f);
  EXPECT_TRUE(ra->material.unlit);
  ra->material.color = Color::White();  // a hit flash on one enemy
  EXPECT_EQ(rb->material.color, Color(1, 0, 0, 1));
  ra->mesh = "sphere";
  EXPECT_EQ(ra->ResolvedMesh(), Mesh::Primitive("sphere")) << "a renamed mesh is looked up again";

  auto* line = a->GetComponent<LineRenderer>();
  a->transform()->SetPosition({0, 0, 5});
  auto pts = line->WorldPositions();
  ASSERT_EQ(pts.size(), 4u) << "a loop closes back to the first point";
  // With useWorldSpace off, the points move with the object: (1, 1, 0) plus its position (0, 0, 5)
  // gives (1, 1, 5).
  EXPECT_EQ(pts[2], Vec3(1, 1, 5));
  EXPECT_EQ(pts[3], pts[0]);
  // Three points are authored, as the closing point exists only in the result of WorldPositions.
  // Setting index 4 has to grow the list to 5.
  line->SetPosition(4, {2, 2, 2});
  EXPECT_EQ(line->positionCount(), 5);

  auto* overlay = a->GetComponent<SpriteRenderer>();
  EXPECT_TRUE(overlay->fullScreen);
  EXPECT_EQ(overlay->sortingOrder, 3);
}

TEST_F(RenderComponentsTest, MissingMeshesAndTexturesReportAndFallBack) {
  LogCapture log;
  Json j = Json::parse(R"({ "name": "Broken", "components": [
      { "type": "MeshRenderer", "mesh": "Meshes/DoesNotExist", "material": { "texture": "Sprites/DoesNotExist" } },
      { "type": "SpriteRenderer", "sprite": "Sprites/AlsoMissing" } ] })");
  int errors = 0;
  GameObject* tmpl = TemplateLoader::BuildTree(j, "inline", &errors);
  // Three assets are missing but only two errors are counted, so this number is not the number of
  // missing names.
  EXPECT_EQ(errors, 2);
  GameObject* go = world().Instantiate(tmpl);
  auto* r = go->GetComponent<MeshRenderer>();
  EXPECT_EQ(r->material.texture.get(), nullptr);
  // ResolvedMesh looks the mesh up by name, so it is called before the log is searched for that
  // name.
  EXPECT_EQ(r->ResolvedMesh(), nullptr);
  EXPECT_TRUE(log.Contains("Meshes/DoesNotExist"));
  EXPECT_TRUE(log.Contains("Sprites/DoesNotExist"));
  EXPECT_EQ(go->GetComponent<SpriteRenderer>()->sprite.get(), nullptr);
  Frame(3);  // nothing to draw headless, and nothing breaks
}

TEST_F(RenderComponentsTest, LightAndRenderSettingsComeFromTheFirstEnabledOnes) {
  // A plain set of values, kept to compare with what Current returns once no component is active.
  RenderSettingsValues defaults;
  EXPECT_FALSE(defaults.fogEnabled());
  EXPECT_EQ(Light::main(), nullptr);
  GameObject* go = world().CreateGameObject("Sun");
  auto* light = go->AddComponent<Light>();
  auto* rs = go->AddComponent<RenderSettings>();
  // The defaults have no fog; a range from 10 to 30 is enough to turn it on.
  rs->fogStart = 10;
  rs->fogEnd = 30;
  rs->ambient = {0.1f, 0.2f, 0.3f, 1};
  EXPECT_EQ(Light::main(), light);
  EXPECT_TRUE(RenderSettings::Current().fogEnabled());
  EXPECT_EQ(RenderSettings::Current().ambient, rs->ambient);
  // Deactivating the object takes out the light and the settings together, as both sit on it.
  go->SetActive(false);
  EXPECT_EQ(Light::main(), nullptr);
  EXPECT_EQ(RenderSettings::Current().ambient, defaults.ambient);
}

TEST_F(RenderComponentsTest, RenderDemoSceneLoadsCleanly) {
  std::vector<std::string> problems;
  // The sink writes to a local list by reference. It is removed before the first ASSERT, since an
  // early return would leave the log calling into a list that is gone.
  int sink = Log::AddSink([&](LogLevel l, const std::string& line) {
    if (l >= LogLevel::Warning) problems.push_back(line);
  });
  bool loaded = SceneManager::LoadSceneNow("RenderDemo");
  Log::RemoveSink(sink);
  ASSERT_TRUE(loaded);
  // The message is built only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_NE(Camera::main(), nullptr);
  EXPECT_NE(Light::main(), nullptr);
  EXPECT_GE(world().FindObjectsOfType<MeshRenderer>().size(), 6u);
  EXPECT_FALSE(world().FindObjectsOfType<LineRenderer>().empty());
  auto particles = world().FindObjectsOfType<ParticleSystem>();
  ASSERT_FALSE(particles.empty());
  Frame(10);
  EXPECT_GT(particles[0]->particleCount(), 0) << "particles simulate headless";
}

TEST_F(RenderComponentsTest, NullRendererDropsTheTwoDQueueAndDrawsNothing) {
  EXPECT_FALSE(Renderer::active());
  Draw2D::Rect({0, 0, 10, 10}, Color::Red());
  Draw2D::Rect({5, 5, 10, 10}, Color::Blue());
  Frame();
  EXPECT_TRUE(Draw2D::Queued().empty());
  // The two rectangles are counted although nothing is drawn: the queue is emptied at the frame's
  // end while the frame and draw call counters stay at 0.
  EXPECT_EQ(Renderer::stats().quads2D, 2);
  EXPECT_EQ(Renderer::stats().frames, 0);
  EXPECT_EQ(Renderer::stats().drawCalls, 0);
}

TEST(WindowMath, PointerPositionsBecomeBottomLeftPixels) {
  // Positions are scaled by drawable over window size and then flipped, as the pointer counts y
  // from the top. In the last case the scale is 2, so x is 100 * 2 = 200 and y is 2340 - 200 * 2 =
  // 1940.
  struct Case {
    Vec2 p, win, drawable, expect;
  } cases[] = {
      {{0, 0}, {540, 1170}, {540, 1170}, {0, 1170}},      // top-left corner
      {{540, 1170}, {540, 1170}, {540, 1170}, {540, 0}},  // bottom-right
      {{100, 200}, {540, 1170}, {1080, 2340}, {200, 1940}},  // high-density display: 2 pixels per point
  };
  for (auto& c : cases) EXPECT_EQ(Window::ToPixels(c.p, c.win, c.drawable), c.expect);
}

TEST(WindowMath, DefaultWindowFitsSmallDisplaysKeepingItsAspect) {
  EXPECT_EQ(Window::FitToDisplay({540, 1170}, {1920, 1440}), Vec2(540, 1170));
  Vec2 fitted = Window::FitToDisplay({540, 1170}, {1366, 768});
  EXPECT_LE(fitted.y, 768);
  // The tolerance leaves room for rounding to whole pixels.
  EXPECT_NEAR(fitted.x / fitted.y, 540.0f / 1170.0f, 0.01f);
  EXPECT_EQ(Window::FitToDisplay({540, 1170}, {0, 0}), Vec2(540, 1170)) << "unknown display";
}

TEST(WindowMath, LetterboxKeepsThePortraitShapeWithBars) {
  const float portrait = 540.0f / 1170.0f;
  struct Case {
    Vec2 drawable;
    Vec4 view;
  };
  // Each view is x, y, width and height in whole pixels, centred. For 900x1100 the width is 1100 *
  // 540 / 1170 = 507.7, rounded to 508, and the left bar is (900 - 508) / 2 = 196. For 540x1400
  // the height is 1170 and the lower bar (1400 - 1170) / 2 = 115.
  const Case cases[] = {
      {{540, 1170}, {0, 0, 540, 1170}},       // the game's own shape: no bars
      {{900, 1100}, {196, 0, 508, 1100}},     // wider: bars left and right
      {{1920, 1080}, {711, 0, 498, 1080}},    // a fullscreen landscape monitor
      {{540, 1400}, {0, 115, 540, 1170}},     // taller: bars above and below
      {{0, 0}, {0, 0, 0, 0}},                 // no drawable yet
  };
  for (const auto& c : cases) EXPECT_EQ(Window::Letterbox(c.drawable, portrait), c.view) << c.drawable.x << "x" << c.drawable.y;
}

TEST(ImageFiles, PngRoundTripAndBlankDetection) {
  Image img;
  img.width = 4;
  img.height = 2;
  img.rgba.assign(4 * 2 * 4, 0);
  // Sets each fourth byte, the alpha, so the picture starts as eight opaque black pixels.
  for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
  float share = 0;
  EXPECT_EQ(Renderer::DistinctColors(img, &share), 1);
  EXPECT_FLOAT_EQ(share, 1);
  img.rgba[0] = 255;  // top-left pixel red
  // Pixel 7 is the last of 4 * 2, at four bytes each, and offset 2 is its blue channel.
  img.rgba[4 * 7 + 2] = 200;  // bottom-right pixel blue
  EXPECT_EQ(Renderer::DistinctColors(img, &share), 3);
  // Black remains on 6 of the 8 pixels, so share is the part covered by the most frequent colour.
  EXPECT_FLOAT_EQ(share, 6.0f / 8.0f);

  std::string file = (std::filesystem::path(::testing::TempDir()) / "render-test" / "roundtrip.png").string();
  ASSERT_TRUE(Renderer::WritePng(file, img));
  Image back;
  ASSERT_TRUE(Renderer::ReadPng(file, back));
  EXPECT_EQ(back.width, 4);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.rgba, img.rgba);
  // Pixel (0, 0) is the first in the buffer, so images count their rows from the top, unlike
  // screen points.
  EXPECT_EQ(back.At(0, 0), Color(1, 0, 0, 1));

  LogCapture log;
  EXPECT_FALSE(Renderer::WritePng(file, Image{}));
  EXPECT_FALSE(Renderer::ReadPng(file + ".missing", back));
  // The empty image and the missing file must log one line each.
  EXPECT_EQ(log.lines().size(), 2u);
}

// Textures read through the resources know their size from the header and decode their pixels
// only for the renderer (EnsurePixels); the content check decodes at load and so refuses a PNG
// whose body is damaged.
TEST(ImageFiles, TexturePixelsAreDecodedOnFirstUse) {
  auto root = std::filesystem::path(::testing::TempDir()) / "render-lazy";
  std::filesystem::create_directories(root / "Sprites");
  Image img;
  img.width = 3;
  img.height = 2;
  img.rgba.assign(3 * 2 * 4, 255);
  img.rgba[0] = 10;
  ASSERT_TRUE(Renderer::WritePng((root / "Sprites/Ok.png").string(), img));
  std::ifstream in(root / "Sprites/Ok.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The PNG signature takes 8 bytes and the header chunk 25, together 33. The cut at 40 keeps both
  // whole and ends within the start of the next chunk.
  std::string damaged = bytes.substr(0, 40);  // signature and header, no image data
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before anything loads it.
  std::ofstream(root / "Sprites/Cut.png", std::ios::binary) << damaged;
  auto oldRoots = Resources::Roots();
  // Unloading before the roots change keeps assets cached from the old roots from answering for
  // names under the new one.
  Resources::UnloadAll();
  Resources::SetRoots({root});

  auto* t = Resources::Load<Texture>("Sprites/Ok");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 3);
  EXPECT_EQ(t->height, 2);
  EXPECT_TRUE(t->pixelsPending());
  EXPECT_TRUE(t->pixels.empty());
  const uint32_t v = t->version;
  EXPECT_TRUE(t->EnsurePixels());
  EXPECT_EQ(t->pixels, img.rgba);
  EXPECT_GT(t->version, v);  // uploaded again if it was drawn white before
  auto* s = Resources::Load<Sprite>("Sprites/Ok");
  ASSERT_TRUE(s && s->texture);
  // No sprite data accompanies the PNG, so the sprite covers the whole 3 by 2 image.
  EXPECT_EQ(s->rect, Vec4(0, 0, 3, 2));
  {
    LogCapture log;
    auto* cut = Resources::Load<Texture>("Sprites/Cut");
    ASSERT_TRUE(cut);  // the header reads
    EXPECT_FALSE(cut->EnsurePixels());
    EXPECT_TRUE(cut->pixels.empty());
    EXPECT_EQ(log.Count("could not read PNG"), 1);
  }
  // Without this, the next loads would return the cached textures and the changed decoding mode
  // would not be exercised.
  Resources::UnloadAll();
  Resources::SetDeferDecoding(false);
  {
    LogCapture log;
    EXPECT_FALSE(Resources::Load<Texture>("Sprites/Cut"));
    EXPECT_GE(log.Count("could not read PNG"), 1);
    auto* ok = Resources::Load<Texture>("Sprites/Ok");
    ASSERT_TRUE(ok);
    // With deferring off, the pixels are there as soon as Load returns. The same setting makes the
    // cut file fail in Load itself, where the lazy mode only failed in EnsurePixels.
    EXPECT_FALSE(ok->pixelsPending());
    EXPECT_EQ(ok->pixels, img.rgba);
  }
  // Deferring goes back on for later tests, and the cache is emptied before the old roots return.
  Resources::SetDeferDecoding(true);
  Resources::UnloadAll();
  Resources::SetRoots(oldRoots);
}

}  // namespace sc::test
