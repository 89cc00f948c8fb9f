/*
 * Drives particle systems frame by frame in a headless world and compares particle counts,
 * positions and sampled values with figures worked out by hand. Tests build a quiet system through
 * the fixture, set just the fields they need, start it with Play or Emit, then let time pass. The
 * last test goes through a JSON template instead, covering loading, fallback values and the
 * automatic start.
 */
#include <gtest/gtest.h>

#include "EngineFixture.h"
#include "engine/core/Log.h"
#include "engine/data/TemplateLoader.h"
#include "engine/render/ParticleSystem.h"

namespace sc::test {

// Make switches off automatic start and steady emission, so particles come only from what a test
// sets. Seconds turns time into frames at 60 a second.
class ParticleTest : public EngineTest {
 protected:
  // A system that does not start by itself, emitting nothing unless told.
  ParticleSystem* Make(const std::string& name = "Fx") {
    GameObject* go = world().CreateGameObject(name);
    auto* ps = go->AddComponent<ParticleSystem>();
    ps->Stop(true);
    ps->playOnAwake = false;
    ps->emissionRate = 0;
    // With a life of 100 s and no randomness, no particle dies during a short test, so counts
    // change only through emission.
    ps->lifetime = 100;
    ps->lifetimeRandomness = 0;
    return ps;
  }
  // Adding a half rounds to the nearest frame, so 0.45 s gives 27 frames even if the product falls
  // just short of 27.
  void Seconds(float s) { Frame(int(s * 60 + 0.5f)); }
};

// The times checked lie between bursts, away from the frame on which one fires. The counts add up
// as 10 at 0 s, 15 after 0.55 s, 25 after 1.05 s once the loop repeats the first burst, and 30
// after 1.55 s.
TEST_F(ParticleTest, BurstsFireAtTheirTimeAndAgainEachLoop) {
  ParticleSystem* ps = Make();
  ps->duration = 1;
  ps->bursts = {{0, 10}, {0.5f, 5}};
  ps->loop = true;
  ps->Play();
  EXPECT_EQ(ps->particleCount(), 10) << "a burst at 0 fires on Play";
  Seconds(0.45f);
  EXPECT_EQ(ps->particleCount(), 10);
  Seconds(0.1f);
  EXPECT_EQ(ps->particleCount(), 15);
  Seconds(0.5f);  // past 1 s: the cycle restarts
  EXPECT_EQ(ps->particleCount(), 25);
  Seconds(0.5f);
  EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(ParticleTest, RateEmitsPerSecondAndOneShotSystemsEndAfterTheirLastParticle) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 30;
  ps->duration = 1;
  ps->loop = false;
  ps->lifetime = 0.5f;
  ps->Play();
  Seconds(0.5f);
  // Every particle lives 0.5 s, so the living ones are the last half-second's.
  EXPECT_NEAR(ps->particleCount(), 15, 1);
  // 1.05 s have now passed, so the 1 s duration is over, but a particle emitted at about 1 s lives
  // until about 1.5 s. That is why emitting and playing differ here.
  Seconds(0.55f);
  EXPECT_FALSE(ps->isEmitting());
  EXPECT_TRUE(ps->isPlaying()) << "particles emitted just before the end still live";
  Seconds(0.5f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, StopKeepsLivingParticlesClearRemovesThemAndMaxCaps) {
  ParticleSystem* ps = Make();
  ps->emissionRate = 60;
  ps->maxParticles = 40;
  ps->Play();
  // One second at 60 a second would give 60 particles, so a count of 40 shows the cap at work.
  Seconds(1);
  EXPECT_EQ(ps->particleCount(), 40);
  ps->Stop();
  int before = ps->particleCount();
  Seconds(0.5f);
  EXPECT_EQ(ps->particleCount(), before);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->Emit(7);
  EXPECT_EQ(ps->particleCount(), 7) << "Emit works on a stopped system";
}

TEST_F(ParticleTest, GravityPullsDownInWorldSpaceWhateverTheEmitterRotation) {
  ParticleSystem* ps = Make();
  // The turn makes the emitter's own axes differ from the world's, so gravity applied along local
  // y would show up on another world axis.
  ps->transform()->SetEulerAngles({90, 0, 0});
  // With no start speed and no radius the particle begins at rest on the emitter, and gravity
  // alone explains its motion.
  ps->startSpeed = 0;
  ps->speedRandomness = 0;
  ps->radius = 0;
  ps->gravity = 1;
  ps->Emit(1);
  Seconds(0.5f);
  ASSERT_EQ(ps->particleCount(), 1);
  const Particle& p = ps->particles()[0];
  // Local space: bring the velocity back to the world.
  Vec3 v = ps->transform()->rotation() * p.velocity;
  EXPECT_NEAR(v.y, -9.81f * 0.5f, 0.05f);
  EXPECT_NEAR(v.x, 0, 1e-4);
  EXPECT_NEAR(v.z, 0, 1e-4);
  Vec3 pos = ps->transform()->TransformPoint(p.position);
  // Half a second of free fall gives 0.5 * 9.81 * 0.25, about 1.23 units. The tolerance leaves
  // room for stepping by frames.
  EXPECT_NEAR(pos.y, -0.5f * 9.81f * 0.25f, 0.1f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindLocalOnesFollowTheEmitter) {
  ParticleSystem* world_ = Make("World");
  ParticleSystem* local = Make("Local");
  for (ParticleSystem* ps : {world_, local}) {
    ps->startSpeed = 0;
    ps->speedRandomness = 0;
    ps->radius = 0;
    ps->transform()->SetPosition({1, 2, 3});
  }
  // Set before Emit, so that the particle is born in world space and keeps (1, 2, 3) when the
  // emitter moves away.
  world_->simulationSpace = "world";
  world_->Emit(1);
  local->Emit(1);
  for (ParticleSystem* ps : {world_, local}) ps->transform()->SetPosition({10, 0, 0});
  Frame();
  EXPECT_EQ(world_->particles()[0].position, Vec3(1, 2, 3));
  EXPECT_EQ(local->transform()->TransformPoint(local->particles()[0].position), Vec3(10, 0, 0));
}

TEST_F(ParticleTest, ColourAndSizeOverLifetimeInterpolateEvenlySpacedKeys) {
  ParticleSystem* ps = Make();
  ps->startColor = {1, 0.5f, 1, 1};
  EXPECT_EQ(ps->ColorAt(0.7f), ps->startColor) << "no keys: the start colour";
  EXPECT_FLOAT_EQ(ps->SizeAt(0.7f), 1);
  // Three keys sit at 0, 0.5 and 1, and the result is multiplied by the start colour. At 0.75 the
  // last two keys blend to green 0.5 and alpha 0.5; times the start green of 0.5 that gives 0.25.
  // A time of 2 holds the last key.
  ps->colorOverLifetime = {{1, 1, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 0}};
  ps->sizeOverLifetime = {0, 2, 1};
  struct Case {
    float t, r, g, a, size;
  } cases[] = {{0, 1, 0.5f, 1, 0}, {0.25f, 0.5f, 0.5f, 1, 1}, {0.5f, 0, 0.5f, 1, 2}, {0.75f, 0, 0.25f, 0.5f, 1.5f}, {1, 0, 0, 0, 1}, {2, 0, 0, 0, 1}};
  for (auto& c : cases) {
    SCOPED_TRACE(c.t);
    Color col = ps->ColorAt(c.t);
    EXPECT_NEAR(col.r, c.r, 1e-5);
    EXPECT_NEAR(col.g, c.g, 1e-5);
    EXPECT_NEAR(col.a, c.a, 1e-5);
    EXPECT_NEAR(ps->SizeAt(c.t), c.size, 1e-5);
  }
}

TEST_F(ParticleTest, ConeEmitsWithinItsAngleAlongForwardAndSphereEverywhere) {
  ParticleSystem* cone = Make("Cone");
  cone->angle = 20;
  cone->speedRandomness = 0;
  cone->Emit(300);
  float minCos = 1;
  // The smallest cosine belongs to the direction furthest from forward, so one comparison covers
  // all 300 particles.
  for (auto& p : cone->particles()) minCos = std::min(minCos, glm::normalize(p.velocity).z);
  EXPECT_GE(minCos, std::cos(glm::radians(20.0f)) - 1e-4f);

  ParticleSystem* sphere = Make("Sphere");
  sphere->shape = "sphere";
  sphere->Emit(300);
  Vec3 mean(0);
  int backwards = 0;
  for (auto& p : sphere->particles()) {
    mean += glm::normalize(p.velocity);
    backwards += p.velocity.z < 0;
  }
  // Evenly spread directions nearly cancel out, and about half of them point backwards. Both
  // limits are loose because the directions are random.
  EXPECT_LT(glm::length(mean / 300.0f), 0.2f);
  EXPECT_GT(backwards, 100);
}

TEST_F(ParticleTest, AuthoredFieldsLoadAndBadChoicesFallBackWithAWarning) {
  Json j = Json::parse(R"({ "name": "Fx", "components": [ { "type": "ParticleSystem",
      "bursts": [ { "time": 0, "count": 12 }, { "time": 0.3, "count": 4 } ], "emissionRate": 0,
      "loop": false, "duration": 2, "colorOverLifetime": [ [1, 0, 0], "#00ff0080" ],
      "sizeOverLifetime": [1, 0], "shape": "donut", "simulationSpace": "galaxy",
      "material": { "additive": false, "transparent": true } } ] })");
  int errors = 0;
  GameObject* tmpl = TemplateLoader::BuildTree(j, "inline", &errors);
  EXPECT_EQ(errors, 0);
  // The capture starts after the template is built and before it is instantiated, so the two
  // warnings checked below must come from instantiation or later.
  LogCapture log;
  GameObject* go = world().Instantiate(tmpl);
  auto* ps = go->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(ps->bursts.size(), 2u);
  // The hex colour ends in 80, which is 128 of 255. The other key has three numbers and no alpha.
  EXPECT_FLOAT_EQ(ps->colorOverLifetime[1].a, 128 / 255.0f);
  EXPECT_TRUE(ps->material.transparent);
  EXPECT_EQ(ps->shape, "cone");
  EXPECT_EQ(ps->simulationSpace, "local");
  EXPECT_TRUE(log.Contains("donut"));
  EXPECT_TRUE(log.Contains("galaxy"));
  EXPECT_EQ(ps->particleCount(), 12) << "plays on awake, firing the burst at 0";
  // 30 frames are 0.5 s, past the second burst at 0.3 s, so 4 join the first 12.
  Frame(30);
  EXPECT_EQ(ps->particleCount(), 16);
}

}  // namespace sc::test
