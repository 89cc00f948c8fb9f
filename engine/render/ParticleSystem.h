#pragma once
// ParticleSystem: emits camera-facing particles from a cone or a sphere at its object. Simulated
// every frame in the particle step (also headless, so game logic can read particleCount());
// drawn only with a window. Emission: `emissionRate` per second plus `bursts` at given times of
// each cycle of `duration` seconds; the cycle repeats when `loop`. Particles fly at
// `startSpeed`, fall with `gravity` × 9.81, fade through `colorOverLifetime` and scale through
// `sizeOverLifetime` (keys spread evenly over the life, multiplying the start values).
// The cone emits along the object's forward (+Z) within `angle` degrees, from a disc of `radius`.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/render/Material.h"

namespace sc {

struct ParticleBurst {
  float time = 0;
  int count = 10;
  static void Reflect(TypeBuilder<ParticleBurst>& t) {
    t.Field("time", &ParticleBurst::time);
    t.Field("count", &ParticleBurst::count);
  }
};

struct Particle {
  Vec3 position;   // world space, or local with simulationSpace "local"
  Vec3 velocity;
  float age = 0;
  float lifetime = 1;
  float size = 1;
  Color color;
};

class ParticleSystem : public Behaviour {
  SC_OBJECT(ParticleSystem)
 public:
  float duration = 5;
  bool loop = true;
  bool playOnAwake = true;
  float emissionRate = 10;
  std::vector<ParticleBurst> bursts;
  float lifetime = 2;
  float lifetimeRandomness = 0.2f;   // each particle lives lifetime × (1 ± this)
  float startSpeed = 3;
  float speedRandomness = 0.3f;
  float startSize = 0.3f;
  float sizeRandomness = 0.3f;
  Color startColor{1, 1, 1, 1};
  std::vector<Color> colorOverLifetime;
  std::vector<float> sizeOverLifetime;
  float gravity = 0;
  std::string simulationSpace = "local";  // "local" | "world"
  std::string shape = "cone";             // "cone" | "sphere"
  float angle = 25;
  float radius = 0.1f;
  int maxParticles = 1000;
  Material material;  // additive unless authored otherwise

  ParticleSystem() { material.additive = true; }

  void Play();
  // Stops emitting; living particles finish their life (clear: they vanish now).
  void Stop(bool clear = false);
  void Clear() { particles_.clear(); }
  void Emit(int count);
  // Emitting, or particles still alive since Play.
  bool isPlaying() const { return playing_ && (emitting_ || !particles_.empty()); }
  bool isEmitting() const { return playing_ && emitting_; }
  int particleCount() const { return int(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  float time() const { return time_; }
  bool worldSpace() const { return simulationSpace == "world"; }

  // Advances emission and every particle by dt seconds.
  void Simulate(float dt);
  // Colour and size factor at life fraction t (0..1) of a particle.
  Color ColorAt(float t) const;
  float SizeAt(float t) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  void EmitOne();
  void Seed();
  std::vector<Particle> particles_;
  bool playing_ = false;
  bool emitting_ = false;
  float time_ = 0;
  float emitAccumulator_ = 0;
  std::mt19937 rng_{0x5eed};
  bool seeded_ = false;
};

}  // namespace sc
