#pragma once
// The world objects and special enemies on a test map of their own: a long ground, a first wave
// far down the path (three plain enemies, a barrel carrier, a ninja and a glider, so nothing
// reaches the character unless a test brings it), the repository's six world objects beside
// the first wave, and a second wave with one enemy and a TNT box of its own.
#include "EnemyFixture.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/PlayerPrefs.h"

namespace Oxvale::test {

class WorldTest : public EnemyTest {
 protected:
  void SetUp() override {
    StartEngine("world", 21);
    WriteContent();
    std::ofstream(ContentRoot() / "Maps" / "Map0.json") << R"({
      "name": "Map0",
      "components": [ { "type": "Map", "stepsParent": { "ref": "Steps" } },
                      { "type": "NavMeshSurface", "layerMask": 256 } ],
      "children": [
        { "name": "Ground", "layer": 8, "position": [0, -0.5, 60], "scale": [60, 1, 200],
          "components": [ { "type": "BoxCollider" } ] },
        { "name": "Props", "children": [
          { "template": "Activables/TntBoom", "name": "Tnt", "position": [6, 0, 40] },
          { "template": "Activables/TntFlash", "name": "Flash", "position": [-6, 0, 40] },
          { "template": "Activables/CoinBox", "name": "Coins", "position": [10, 0, 44] },
          { "template": "Activables/Maneki", "name": "Cat", "position": [-10, 0, 44] },
          { "template": "Activables/Citizen", "name": "Citizen", "position": [14, 0, 42] },
          { "template": "Activables/RescueCage", "name": "Cage", "position": [-14, 0, 42] },
          { "template": "Activables/TntBoom", "name": "LateTnt", "position": [4, 0, 125] } ] },
        { "name": "Steps", "children": [
          { "name": "Step0", "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step0/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "A", "position": [-2, 0, 45], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "B", "position": [2, 0, 45], "rotation": [0, 180, 0] },
              { "template": "Enemies/Enemy0", "name": "C", "position": [0, 0, 48], "rotation": [0, 180, 0] },
              { "template": "Enemies/EnemyBarrelCarrier", "name": "K", "position": [5, 0, 50], "rotation": [0, 180, 0] },
              { "template": "Enemies/EnemyNinja", "name": "N", "position": [0, 0, 55], "rotation": [0, 180, 0] },
              { "template": "Enemies/EnemyDelta", "name": "G", "position": [-5, 0, 52], "rotation": [0, 180, 0] } ] } ] },
          { "name": "Step1", "position": [0, 0, 100],
            "components": [ { "type": "Step", "enemiesParent": { "ref": "Steps/Step1/Enemies" } } ],
            "children": [ { "name": "Enemies", "children": [
              { "template": "Enemies/Enemy0", "name": "D", "position": [0, 0, 24], "rotation": [0, 180, 0] } ] } ] } ] } ] })";
    UseContentRoot();
  }

  // Puts an enemy at a spot, standing still; its hit points raised when asked.
  void Place(Enemy* e, const sc::Vec3& p, float hp = -1) {
    e->transform()->SetPosition(p);
    if (e->rb()) {
      e->rb()->SetVelocity(sc::Vec3(0));
      e->rb()->SetAngularVelocity(sc::Vec3(0));
    }
    if (e->agent()) {
      e->agent()->speed = 0;
      e->set_baseSpeed(0);
      if (e->agent()->isActiveAndEnabled()) e->agent()->Warp(p);
    }
    if (hp > 0) e->hp = e->_hpBase = hp;
  }
  // Sound players of effect `prefix` started since the test began (a one-shot may have ended).
  int Played(const std::string& prefix) {
    int n = 0;
    for (auto* s : world().FindObjectsOfType<sc::AudioSource>())
      if (s->gameObject()->name().rfind("AudioSourceEffects-" + prefix, 0) == 0 && s->isPlaying()) ++n;
    return n;
  }
  template <class T = Enemy>
  T* Named(const std::string& n) const {
    for (T* e : game_->map->GetComponentsInChildren<T>(true))
      if (e->gameObject()->name() == n) return e;
    return nullptr;
  }
  float Coins() const { return sc::PlayerPrefs::GetFloat("Coins", 0); }
};

}  // namespace Oxvale::test
