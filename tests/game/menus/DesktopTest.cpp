// The desktop's back key (Escape) acting on the game's screens.
#include <gtest/gtest.h>

#include "MenusFixture.h"
#include "core/Cam.h"
#include "core/Palette.h"
#include "menus/BackAction.h"
#include "services/KXDataManager.h"
#include "services/SettingManager.h"

namespace Oxvale::test {

namespace {
// Starts the game before each test, so every case begins at the home screen with the services
// running. The tests send the back key through the input queue or call BackAction directly, then
// read the panels and the game state.
class DesktopTest : public MenusTest {
 protected:
  void SetUp() override {
    MenusTest::SetUp();
    StartGame();
  }
  // Queues the key instead of calling BackAction, so the path from input to screen is covered. Two
  // frames run before the caller checks the result.
  void PressBack() {
    sc::Input::QueueBack();
    Frame(2);
  }
  Brisklib::SettingManager* settings() const { return KXBehaviour::KXMANAGER->settingManager.get(); }
};
}  // namespace

TEST_F(DesktopTest, BackClosesTheSettingsPanelThenLeavesTheLevel) {
  ASSERT_NE(settings(), nullptr);
  settings()->Show();
  Frame();
  ASSERT_TRUE(Active(settings()->content.get()));
  PressBack();
  EXPECT_FALSE(Active(settings()->content.get()));
  EXPECT_EQ(game()->state(), Game::States::Home) << "at home with nothing open, back does nothing";

  game()->set_state(Game::States::Playing);
  Frame();
  // The panel over the level closes first; the next back leaves the level like the HUD's Home.
  settings()->Show();
  PressBack();
  EXPECT_FALSE(Active(settings()->content.get()));
  // Still Playing after the first press: one back closes the panel and must not also leave the
  // level.
  EXPECT_EQ(game()->state(), Game::States::Playing);
  PressBack();
  Frame(30);
  EXPECT_EQ(game()->state(), Game::States::Home);
}

TEST_F(DesktopTest, BackLeavesAHomePanelForTheHomePanel) {
  ASSERT_TRUE(home() && home()->baseHome && home()->baseDifficulty && home()->baseDex);
  for (const char* panel : {"Difficulty", "Dex"}) {
    SCOPED_TRACE(panel);
    home()->MenuManager(panel);
    Frame();
    // Checked first, since the home panel showing again would prove nothing had it never been
    // hidden.
    ASSERT_FALSE(Active(home()->baseHome.get()));
    PressBack();
    EXPECT_TRUE(Active(home()->baseHome.get()));
    EXPECT_FALSE(Active(home()->baseDifficulty.get()));
    EXPECT_FALSE(Active(home()->baseDex.get()));
  }
}

TEST_F(DesktopTest, BackIsIgnoredWhileAFullScreenLayerHoldsThePointer) {
  game()->set_state(Game::States::Playing);
  Frame();
  auto* back = game()->GetComponent<BackAction>();
  ASSERT_NE(back, nullptr);
  sc::Input::SetCaptured(true);
  EXPECT_FALSE(back->Back());
  EXPECT_EQ(game()->state(), Game::States::Playing);
  sc::Input::SetCaptured(false);
  // The same call that was refused now returns true, so only the capture flag stood in its way.
  EXPECT_TRUE(back->Back());
}

TEST_F(DesktopTest, WithShakeOffNoShakeMovesTheCamera) {
  Cam* cam = KXBehaviour::CAM.get();
  ASSERT_TRUE(cam && cam->kxCamera);
  sc::Transform* camera = cam->kxCamera->transform();
  sc::Transform* rig = cam->transform();
  auto shakeAll = [&] {
    cam->CamShakeHeavy();
    cam->CamShakeLight();
    cam->CinemaCamShake(0.5f, 5);
  };
  // Returns the largest displacement over 20 frames, taking the camera's local position and the
  // rig's world position together because a shake may move either one.
  auto moved = [&] {
    const sc::Vec3 c0 = camera->localPosition(), r0 = rig->position();
    float most = 0;
    for (int i = 0; i < 20; ++i) {
      Frame();
      most = std::max({most, glm::length(camera->localPosition() - c0), glm::length(rig->position() - r0)});
    }
    Frame(40);  // let any shake end
    return most;
  };
  shakeAll();
  EXPECT_GT(moved(), 0.01f) << "shakes move the camera by default";
  KXBehaviour::KXMANAGER->dataManager->ToggleCameraShake();
  shakeAll();
  // Exactly zero, not merely small: with the option off, neither transform may move at all in
  // those frames.
  EXPECT_EQ(moved(), 0.0f);
}

TEST_F(DesktopTest, ColourBlindPaletteAndLargerPadReachTheHudAtOnce) {
  game()->set_state(Game::States::Playing);
  Frame();
  ASSERT_TRUE(hud() && hud()->skillsDisk);
  sc::Transform* disk = hud()->skillsDisk->transform();
  auto icon = [&](int i) {
    return hud()->skillsDisk->transform()->Find("Points/Point" + std::to_string(i) + "/Icon")->gameObject()->GetComponent<sc::ui::Image>();
  };
  ASSERT_NE(icon(0), nullptr);
  EXPECT_EQ(icon(0)->color, Palette::PointIcon());
  // Copied before the toggles, because the Palette functions answer with the colours of the
  // palette in use.
  const sc::Color gamePoint = Palette::PointIcon(), gameBar = Palette::HpBar(), gameTrail = Palette::Trail();
  EXPECT_FLOAT_EQ(disk->localScale().x, 1.0f);

  auto* data = KXBehaviour::KXMANAGER->dataManager.get();
  data->ToggleColorBlind();
  data->ToggleLargePad();
  // No frame runs between the toggles and these checks, so the change has to reach the HUD inside
  // the toggle calls themselves.
  EXPECT_NE(Palette::PointIcon(), gamePoint);
  EXPECT_NE(Palette::HpBar(), gameBar);
  EXPECT_NE(Palette::Trail(), gameTrail);
  EXPECT_EQ(icon(0)->color, Palette::PointIcon()) << "open points recoloured at once";
  EXPECT_FLOAT_EQ(disk->localScale().x, 1.25f) << "the pad grows at once";
  // A locked point stays black whatever the palette.
  EXPECT_EQ(icon(4)->color, sc::Color(0, 0, 0, 1));
}

}  // namespace Oxvale::test
