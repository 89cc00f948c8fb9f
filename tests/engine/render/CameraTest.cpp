/*
 * Checks the camera's projection and the choice of the active camera on a fixed screen of 540 by
 * 1170 pixels. MakeCamera places cameras in the world of the engine fixture, and the expected
 * numbers follow from the screen size, such as 270 and 585 for the centre. The last test disables,
 * deactivates and destroys cameras in turn and watches what Camera::main and Camera::current
 * answer.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"

namespace sc::test {

class CameraTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(540, 1170);
  }
  Camera* MakeCamera(const std::string& name, const Vec3& pos, const Vec3& euler, float depth = 0, bool main = false) {
    GameObject* go = world().CreateGameObject(name);
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    if (main) go->SetTag("MainCamera");
    auto* c = go->AddComponent<Camera>();
    c->depth = depth;
    return c;
  }
};

TEST_F(CameraTest, ProjectsAlongForwardWithBottomLeftOrigin) {
  Camera* cam = MakeCamera("Cam", {0, 0, 0}, {0, 0, 0});
  Vec3 centre = cam->WorldToScreenPoint({0, 0, 10});
  EXPECT_NEAR(centre.x, 270, 1e-3);
  EXPECT_NEAR(centre.y, 585, 1e-3);
  EXPECT_NEAR(centre.z, 10, 1e-4);
  Vec3 rightUp = cam->WorldToScreenPoint({1, 2, 10});
  EXPECT_GT(rightUp.x, 270);
  EXPECT_GT(rightUp.y, 585);
  EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0) << "behind the camera";
  // The top edge of the view at distance d sits at d·tan(fov/2).
  float top = 10 * std::tan(glm::radians(cam->fieldOfView / 2));
  EXPECT_NEAR(cam->WorldToScreenPoint({0, top, 10}).y, 1170, 0.05);
  EXPECT_NEAR(cam->WorldToViewportPoint({0, top, 10}).y, 1, 1e-4);
}

TEST_F(CameraTest, ScreenAndWorldRoundTripAndRaysHitTheProjectedPoint) {
  Camera* cam = MakeCamera("Cam", {3, 7, -11}, {28, -15, 0});
  cam->fieldOfView = 55;
  const Vec3 points[] = {{0, 0, 0}, {2.5f, 1, 4}, {-4, 0.5f, 12}, {1, 3, -2}};
  for (const Vec3& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y << "," << p.z);
    Vec3 s = cam->WorldToScreenPoint(p);
    // The z of a screen point is its depth in front of the camera. ScreenToWorldPoint needs it to
    // get back to the same point, since x and y alone only give a ray.
    ASSERT_GT(s.z, 0);
    Vec3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(glm::distance(back, p), 0, 1e-3);
    Ray r = cam->ScreenPointToRay({s.x, s.y});
    Vec3 toP = p - r.origin;
    // With a direction of length 1, the cross product's length is the distance from p to the ray's
    // line. The dot product below then rules out a hit behind the origin.
    EXPECT_NEAR(glm::length(glm::cross(toP, r.direction)), 0, 1e-3) << "the ray misses the point";
    EXPECT_GT(glm::dot(toP, r.direction), 0);
  }
}

TEST_F(CameraTest, HighestDepthRendersAndMainNeedsTheTag) {
  EXPECT_EQ(Camera::current(), nullptr);
  Camera* a = MakeCamera("Game", {0, 0, 0}, {0, 0, 0}, 0, true);
  Camera* b = MakeCamera("CutScene", {0, 0, 0}, {0, 0, 0}, 5);
  // Same depth as the first camera but no tag, so only the tag can decide between the two.
  Camera* tie = MakeCamera("Other", {0, 0, 0}, {0, 0, 0}, 0);
  EXPECT_EQ(Camera::main(), a);
  EXPECT_EQ(Camera::current(), b);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::current(), a) << "equal depth: the main camera";
  a->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  EXPECT_EQ(Camera::current(), tie);
  // The lookup must forget a destroyed camera and not keep a pointer to it.
  world().DestroyImmediate(tie->gameObject());
  EXPECT_EQ(Camera::current(), nullptr);
}

}  // namespace sc::test
