#include <gtest/gtest.h>

#include "CastingFixture.h"

namespace Oxvale::test {

TEST_F(CastingTest, DraggingOpenScreenTurnsTheCharacterWithinItsPitchLimitsButDrawingDoesNot) {
  Play();
  sc::Transform* ct = chara()->transform();
  auto drag = [&](sc::Vec2 from, sc::Vec2 to, int frames) {
    Pointer(sc::PointerPhase::Down, from);
    Frame();
    for (int i = 1; i <= frames; ++i) {
      Pointer(sc::PointerPhase::Move, from + (to - from) * (float(i) / float(frames)));
      Frame();
    }
    Pointer(sc::PointerPhase::Up, to);
    Frame();
  };
  const sc::Vec3 start = ct->localEulerAngles();
  // 200 px to the right on a 2688-high screen: 20 degrees of yaw.
  drag({200, 2300}, {400, 2300}, 10);
  EXPECT_NEAR(sc::math::DeltaAngle(start.y, ct->localEulerAngles().y), 20.0f, 0.5f);

  // A long drag up stops at 40 degrees above the horizon (320), a long drag down at 40 below.
  drag({600, 1500}, {600, 2600}, 20);
  EXPECT_NEAR(ct->localEulerAngles().x, 320.0f, 0.5f);
  drag({600, 2600}, {600, 1400}, 20);
  drag({600, 2600}, {600, 1400}, 20);
  EXPECT_NEAR(ct->localEulerAngles().x, 40.0f, 0.5f);

  // A stroke that starts on a pattern point draws; it does not swing the view.
  const sc::Vec3 before = ct->localEulerAngles();
  drag(PointAt(0), PointAt(1), 8);
  EXPECT_EQ(ct->localEulerAngles(), before);
  EXPECT_GT(LastPlayed("Cast"), 0) << "the stroke was drawn and tested";
}

}  // namespace Oxvale::test
