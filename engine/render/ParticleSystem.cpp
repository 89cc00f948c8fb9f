/*
 * Emits, ages and moves particles on the CPU. ParticleStep calls Simulate on each enabled system
 * once per update; Simulate turns elapsed time into Emit calls for the steady rate and for bursts,
 * then integrates the particles and drops the dead ones. OnEnable puts the instance in the Enabled
 * list and may start it through Play; OnDisable takes it out and clears it. Two flags carry the
 * state: `emitting_` says new particles are due, `playing_` that something has been started.
 * ColorAt and SizeAt read the lifetime keys without changing anything.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/EngineSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Registry.h"

namespace sc {

SC_REGISTER(ParticleSystem, Behaviour) {
  t.Field("duration", &ParticleSystem::duration);
  t.Field("loop", &ParticleSystem::loop);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("emissionRate", &ParticleSystem::emissionRate);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("lifetime", &ParticleSystem::lifetime);
  t.Field("lifetimeRandomness", &ParticleSystem::lifetimeRandomness);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("speedRandomness", &ParticleSystem::speedRandomness);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("sizeRandomness", &ParticleSystem::sizeRandomness);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("gravity", &ParticleSystem::gravity);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("angle", &ParticleSystem::angle);
  t.Field("radius", &ParticleSystem::radius);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("material", &ParticleSystem::material);
  t.Method("Play", &ParticleSystem::Play);
  t.Method("Emit", &ParticleSystem::Emit);
}

// Unknown strings are replaced in the fields themselves, before Play, because Play can already
// emit burst particles that depend on both.
void ParticleSystem::OnEnable() {
  Enabled<ParticleSystem>::Add(this);
  if (simulationSpace != "local" && simulationSpace != "world") {
    Log::Warning(Str("ParticleSystem on '", gameObject()->name(), "': simulationSpace '", simulationSpace,
                     "' is not \"local\" or \"world\"; using local"));
    simulationSpace = "local";
  }
  if (shape != "cone" && shape != "sphere") {
    Log::Warning(Str("ParticleSystem on '", gameObject()->name(), "': shape '", shape, "' is not \"cone\" or \"sphere\"; using cone"));
    shape = "cone";
  }
  if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() {
  Enabled<ParticleSystem>::Remove(this);
  // Clearing `emitting_` here also lets Play start a fresh cycle on the next enable.
  Stop(true);
}

void ParticleSystem::Seed() {
  if (seeded_) return;
  // Own generator, so effects never shift the game's random sequence.
  rng_.seed(uint32_t(GetInstanceID()) * 2654435761u + 12345u);
  seeded_ = true;
}

// Does nothing while already emitting, so repeated calls don't restart the cycle. Particles left
// from an earlier run stay alive.
void ParticleSystem::Play() {
  Seed();
  if (isEmitting()) return;
  playing_ = true;
  emitting_ = true;
  // Simulate fires bursts strictly later than the previous time, so those at 0 are left to the
  // loop below and don't fire twice.
  time_ = 0;
  emitAccumulator_ = 0;
  // A burst at time 0 fires on Play.
  for (auto& b : bursts)
    if (b.time <= 0) Emit(b.count);
}

void ParticleSystem::Stop(bool clear) {
  emitting_ = false;
  if (clear) particles_.clear();
}

// Works without Play: it leaves `emitting_` alone, so a lone Emit gives one puff and no steady
// stream. Particles beyond `maxParticles` are dropped, not queued.
void ParticleSystem::Emit(int count) {
  Seed();
  playing_ = true;
  for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) EmitOne();
}

void ParticleSystem::EmitOne() {
  std::uniform_real_distribution<float> u(0.0f, 1.0f);
  // Scales v by a random factor in 1 ± r: a lifetime of 2 with randomness 0.2 gives 1.6 to 2.4.
  auto spread = [&](float v, float r) { return v * (1 + r * (2 * u(rng_) - 1)); };
  Vec3 pos, dir;
  if (shape == "sphere") {
    Vec3 d;
    // Draws points in a cube until one falls inside the unit ball, which keeps directions even.
    // Points almost at the centre are redrawn because they can't be normalised reliably.
    do d = Vec3(2 * u(rng_) - 1, 2 * u(rng_) - 1, 2 * u(rng_) - 1);
    while (glm::dot(d, d) > 1 || glm::dot(d, d) < 1e-6f);
    dir = glm::normalize(d);
    pos = d * radius;
  } else {
    // Uniform over the cone's cap of directions, from a disc of `radius` across the axis.
    float a = std::clamp(angle, 0.0f, 180.0f) * math::kDeg2Rad;
    // Even steps in the cosine cover equal areas of the cap. At 25 degrees cosT runs from about
    // 0.906 to 1.
    float cosT = 1 - u(rng_) * (1 - std::cos(a));
    float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
    float phi = 2 * math::kPi * u(rng_);
    dir = {sinT * std::cos(phi), sinT * std::sin(phi), cosT};
    // The square root keeps the disc evenly filled; a plain random radius would crowd the centre.
    float rr = radius * std::sqrt(u(rng_));
    float pphi = 2 * math::kPi * u(rng_);
    pos = {rr * std::cos(pphi), rr * std::sin(pphi), 0};
  }
  Particle p;
  p.velocity = dir * spread(startSpeed, speedRandomness);
  p.position = pos;
  if (worldSpace()) {
    const Mat4& m = transform()->localToWorldMatrix();
    p.position = Vec3(m * Vec4(pos, 1));
    // Rotation alone, so the object's scale moves the spawn point but doesn't change the speed.
    p.velocity = transform()->rotation() * p.velocity;
  }
  // Randomness above 1 could make the value negative; the floor keeps every lifetime positive.
  p.lifetime = std::max(0.01f, spread(lifetime, lifetimeRandomness));
  p.size = std::max(0.0f, spread(startSize, sizeRandomness));
  p.color = startColor;
  particles_.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0) return;
  if (isEmitting()) {
    float prev = time_;
    time_ += dt;
    // Carries the fraction between frames: 10 per second at 60 frames per second adds about 0.17 a
    // frame, so roughly every sixth frame emits one.
    emitAccumulator_ += std::max(0.0f, emissionRate) * dt;
    int n = int(emitAccumulator_);
    emitAccumulator_ -= float(n);
    Emit(n);
    float dur = std::max(0.01f, duration);
    // Bursts in (prev, time], across cycle ends when looping.
    while (true) {
      // With duration 5 and a step from 4.9 to 5.1, the first pass fires bursts in (4.9, 5], the
      // wrap fires those at 0, and the second pass covers (0, 0.1].
      float end = std::min(time_, dur);
      for (auto& b : bursts)
        if (b.time > prev && b.time <= end) Emit(b.count);
      if (time_ < dur) break;
      if (!loop) {
        emitting_ = false;
        break;
      }
      time_ -= dur;
      prev = 0;
      for (auto& b : bursts)
        if (b.time <= 0) Emit(b.count);
      // The step ended exactly on the cycle's end, and the new cycle's opening bursts have just
      // fired.
      if (time_ <= 0) break;
    }
  }
  // Gravity pulls down the world; in local space it is turned into the object's frame.
  Vec3 g(0, -9.81f * gravity, 0);
  if (!worldSpace() && gravity != 0) g = glm::inverse(transform()->rotation()) * g;
  // Compacts in place: w never passes i, so no unread particle is overwritten, and survivors keep
  // their order.
  size_t w = 0;
  for (size_t i = 0; i < particles_.size(); ++i) {
    Particle p = particles_[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    // Velocity is updated before position, so this step's gravity already affects the move.
    p.velocity += g * dt;
    p.position += p.velocity * dt;
    particles_[w++] = p;
  }
  particles_.resize(w);
}

Color ParticleSystem::ColorAt(float t) const {
  Color c = startColor;
  if (colorOverLifetime.empty()) return c;
  Color k = colorOverLifetime.front();
  if (colorOverLifetime.size() > 1) {
    float f = std::clamp(t, 0.0f, 1.0f) * float(colorOverLifetime.size() - 1);
    // With three keys, t = 0.75 gives f = 1.5: halfway between keys 1 and 2. At t = 1 the cap
    // keeps i + 1 inside the array and the blend reaches the last key.
    size_t i = std::min(size_t(f), colorOverLifetime.size() - 2);
    k = Color::Lerp(colorOverLifetime[i], colorOverLifetime[i + 1], f - float(i));
  }
  return {c.r * k.r, c.g * k.g, c.b * k.b, c.a * k.a};
}

// Returns a factor, not a size: no keys means 1, one key is constant, and more are blended as in
// ColorAt.
float ParticleSystem::SizeAt(float t) const {
  if (sizeOverLifetime.empty()) return 1;
  if (sizeOverLifetime.size() == 1) return sizeOverLifetime[0];
  float f = std::clamp(t, 0.0f, 1.0f) * float(sizeOverLifetime.size() - 1);
  size_t i = std::min(size_t(f), sizeOverLifetime.size() - 2);
  return math::Lerp(sizeOverLifetime[i], sizeOverLifetime[i + 1], f - float(i));
}

namespace {
// Steps every enabled particle system after the behaviours' Update, headless too.
class ParticleStep : public EngineSystem {
 public:
  const char* name() const override { return "Particles"; }
  int order() const override { return SystemOrder::Particles; }
  void Update(float dt, float) override {
    // A copy of the list, so changes to the registry can't invalidate this loop.
    auto list = Enabled<ParticleSystem>::List();
    for (ParticleSystem* ps : list) ps->Simulate(dt);
  }
};
}  // namespace
SC_REGISTER_SYSTEM(ParticleStep);

}  // namespace sc
