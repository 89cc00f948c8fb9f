// Draws small scenes in a real window (software GL under Xvfb) and reads the pixels back.
// Skipped when there is no display.
#include <gtest/gtest.h>

#include <cstdlib>

#include "EngineFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Draw2D.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/render/SpriteRenderer.h"

namespace sc::test {

// Runs an engine with a 200 by 400 window and a camera at the origin looking along +Z. Tests add
// objects, then Draw renders one frame and hands back its pixels. A skip or failure in SetUp keeps
// the test body from running, but TearDown still runs, where resetting an empty engine_ does no
// harm.
class GLRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    // CI sets SC_REQUIRE_GL: there a missing display or context fails instead of skipping.
    const bool required = std::getenv("SC_REQUIRE_GL") != nullptr;
    if ((!d || !*d) && required) FAIL() << "SC_REQUIRE_GL is set but there is no display";
    if (!d || !*d) GTEST_SKIP() << "no display (run under xvfb-run)";
    EngineConfig c = HeadlessConfig();
    c.headless = false;
    c.benchmark = true;
    c.windowWidth = 200;
    c.windowHeight = 400;
    engine_ = std::make_unique<Engine>(c);
    engine_->Init();
    // This can only be asked after Init, as the engine is what brings the renderer up.
    if (!Renderer::active() && required) FAIL() << "SC_REQUIRE_GL is set but there is no OpenGL 3.3 context";
    if (!Renderer::active()) GTEST_SKIP() << "no OpenGL 3.3 context";
    GameObject* cam = engine_->world().CreateGameObject("Cam");
    cam->SetTag("MainCamera");
    camera_ = cam->AddComponent<Camera>();
    camera_->backgroundColor = {0, 0, 1, 1};
  }
  void TearDown() override { engine_.reset(); }
  World& world() { return engine_->world(); }
  // Unlit by default, so the pixel shows the material's colour unchanged and tests can compare it
  // directly.
  MeshRenderer* Box(const Vec3& pos, const Color& c, bool unlit = true) {
    GameObject* go = world().CreateGameObject("Box");
    go->transform()->SetPosition(pos);
    auto* r = go->AddComponent<MeshRenderer>();
    r->material.color = c;
    r->material.unlit = unlit;
    return r;
  }
  const Image& Draw() {
    // The capture must be requested before the frame runs, as it is that frame which gets stored.
    // The result refers to the renderer's own image, so take pixels from it before drawing again.
    Renderer::RequestCapture();
    engine_->RunFrame(Engine::kHeadlessFrame);
    return Renderer::lastCapture();
  }
  Color Centre() {
    // Each call renders a new frame, so changes made to the scene between two calls are seen.
    const Image& img = Draw();
    return img.At(img.width / 2, img.height / 2);
  }
  std::unique_ptr<Engine> engine_;
  Camera* camera_ = nullptr;
};

// Alpha is not compared. The tolerance absorbs rounding to 8-bit channels.
void ExpectColor(const Color& got, const Color& want, float tol = 0.02f) {
  EXPECT_NEAR(got.r, want.r, tol);
  EXPECT_NEAR(got.g, want.g, tol);
  EXPECT_NEAR(got.b, want.b, tol);
}

TEST_F(GLRenderTest, ClearsToTheCameraColourAndDrawsWhatIsInFront) {
  Box({0, 0, 5}, Color::Red());
  Box({0, 0, -5}, Color::Green());  // behind the camera
  const Image& img = Draw();
  EXPECT_EQ(img.width, Screen::width());
  EXPECT_EQ(img.height, Screen::height());
  ExpectColor(img.At(img.width / 2, img.height / 2), Color::Red());
  ExpectColor(img.At(2, 2), Color::Blue());
  EXPECT_GT(Renderer::stats().meshes, 0);

  // A camera of higher depth takes over with its own sky.
  GameObject* cut = world().CreateGameObject("CutScene");
  auto* other = cut->AddComponent<Camera>();
  other->depth = 10;
  other->backgroundColor = {1, 1, 0, 1};
  // Turned by 180 degrees about Y, this camera looks along -Z, where the green box stands that the
  // first camera had behind it.
  cut->transform()->SetEulerAngles({0, 180, 0});
  ExpectColor(Centre(), Color::Green());
  ExpectColor(Draw().At(2, 2), {1, 1, 0, 1});
}

TEST_F(GLRenderTest, NearerOpaqueHidesFartherAndBlendedDrawsOverOpaque) {
  Box({0, 0, 8}, Color::Green());
  // Added after the farther box and still expected in front; the glass below is added last and
  // moves nearer again.
  Box({0, 0, 4}, Color::Red());
  ExpectColor(Centre(), Color::Red());
  // Listed first but nearer: transparent objects still draw after the opaque ones.
  auto* glass = Box({0, 0, 2}, {1, 1, 1, 0.5f});
  glass->material.transparent = true;
  // White at alpha 0.5 over red gives 0.5 + 0.5 = 1 for red and 0.5 + 0 = 0.5 for green and blue.
  ExpectColor(Centre(), {1, 0.5f, 0.5f, 1}, 0.03f);
  glass->material.transparent = false;
  glass->material.additive = true;
  glass->material.color = {0, 0, 1, 1};
  // Additive blending sums the colours: red (1, 0, 0) plus blue (0, 0, 1) is (1, 0, 1), with
  // nothing taken from the red behind.
  ExpectColor(Centre(), {1, 0, 1, 1}, 0.03f);
}

TEST_F(GLRenderTest, LightingAmbientEmissionAndFogShade) {
  auto* box = Box({0, 0, 5}, Color::White(), false);
  GameObject* sun = world().CreateGameObject("Sun");
  auto* rs = sun->AddComponent<RenderSettings>();
  // On this side face the ambient arrives at 0.8 of its value, so 0.2 is expected as 0.16.
  rs->ambient = {0.2f, 0.2f, 0.2f, 1};
  // No light: ambient only (the face seen has a sideways normal, so no sky/ground tint).
  ExpectColor(Centre(), {0.16f, 0.16f, 0.16f, 1}, 0.03f);
  auto* light = sun->AddComponent<Light>();
  light->color = Color::White();
  // A light shining straight at the face adds its full intensity: 0.16 + 0.5 = 0.66.
  light->intensity = 0.5f;
  // Shining along +Z onto the face looking at the camera.
  ExpectColor(Centre(), {0.66f, 0.66f, 0.66f, 1}, 0.03f);
  sun->transform()->SetEulerAngles({0, 180, 0});
  // The light now comes from behind the face and must add nothing, not take light away, so the
  // ambient value returns.
  ExpectColor(Centre(), {0.16f, 0.16f, 0.16f, 1}, 0.03f);
  box->material.emission = {0.5f, 0, 0, 1};
  // Emission is added on top of the shading and only in red: 0.16 + 0.5 = 0.66.
  ExpectColor(Centre(), {0.66f, 0.16f, 0.16f, 1}, 0.03f);
  rs->fogColor = {0, 1, 0, 1};
  rs->fogStart = 1;
  rs->fogEnd = 2;  // the box face at 4.5 is fully fogged
  // Full fog replaces the shaded colour completely, the emission included.
  ExpectColor(Centre(), Color::Green());
}

TEST_F(GLRenderTest, ParticlesLinesOverlayAndTwoDQueueAppearInOrder) {
  GameObject* fx = world().CreateGameObject("Fx");
  fx->transform()->SetPosition({0, 0, 6});
  auto* ps = fx->AddComponent<ParticleSystem>();
  // Stopping and clearing first leaves Emit(1) as the only source, so exactly one particle is
  // counted. With speed, radius and randomness at 0 it stays at the emitter, in the centre of the
  // view, with size 2.
  ps->Stop(true);
  ps->startSpeed = 0;
  ps->speedRandomness = 0;
  ps->radius = 0;
  ps->startSize = 2;
  ps->sizeRandomness = 0;
  ps->startColor = {1, 0, 0, 1};
  ps->material.additive = true;
  ps->Emit(1);
  Color c = Centre();
  EXPECT_GT(c.r, 0.9f) << "an additive red spot over the blue sky";
  // Blue survives because the additive particle adds to the sky and does not cover it.
  EXPECT_GT(c.b, 0.9f);
  EXPECT_EQ(Renderer::stats().particles, 1);

  GameObject* lineGo = world().CreateGameObject("Line");
  auto* line = lineGo->AddComponent<LineRenderer>();
  line->positions = {{-5, -2, 5}, {5, -2, 5}};
  line->width = 0.5f;
  line->color = Color::Green();
  const Image& img = Draw();
  Vec3 onLine = camera_->WorldToScreenPoint({0, -2, 5});
  // Screen points count y from the bottom and image rows from the top, hence height - 1 - y.
  ExpectColor(img.At(int(onLine.x), img.height - 1 - int(onLine.y)), Color::Green());

  GameObject* fade = world().CreateGameObject("Fade");
  auto* overlay = fade->AddComponent<SpriteRenderer>();
  overlay->fullScreen = true;
  overlay->color = {0, 0, 0, 0.5f};
  // Black at alpha 0.5 halves the blue sky from 1 to 0.5, even in a corner, as the overlay spans
  // the screen.
  ExpectColor(Draw().At(2, 2), {0, 0, 0.5f, 1}, 0.03f);
  Draw2D::Rect({0, 0, 20, 20}, Color::White());  // bottom-left corner, over the overlay
  const Image& withUi = Draw();
  // Row height - 5 lies near the bottom, inside the 20 pixel square. The opposite corner, checked
  // next, must still show only the overlay.
  ExpectColor(withUi.At(5, withUi.height - 5), Color::White());
  ExpectColor(withUi.At(withUi.width - 5, 5), {0, 0, 0.5f, 1}, 0.03f);
  EXPECT_TRUE(Draw2D::Queued().empty());
}

}  // namespace sc::test
