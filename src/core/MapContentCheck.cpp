/*
 * Checks every level by building it and testing it on its own navigation mesh. CheckMapContent
 * reads the map count from the game scene, then instantiates each map, lets a shared Checker
 * inspect it, and destroys the map and clears the mesh before the next one. Faults are counted and
 * logged, and most do not stop the run, so one pass can report many of them.
 */
#include "core/MapContentCheck.h"

#include <string>
#include <vector>

#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Activable.h"
#include "enemies/Delta.h"
#include "enemies/EnemyBarrel.h"
#include "enemies/Ninja.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/data/Resources.h"
#include "engine/navigation/NavMesh.h"

namespace Oxvale {

namespace {

constexpr float kOnMesh = 1.5f;  // how far a spot may be from the mesh and still stand on it

// One instance serves the whole run: `problems` adds up over all maps, while `map` is the prefix
// of each warning and must be set before a map is checked.
struct Checker {
  int problems = 0;
  std::string map;

  void Problem(const std::string& m) {
    ++problems;
    sc::Log::Warning("map check: " + map + ": " + m);
  }

  // `snapped` is written only on success, so a caller may use it only after a true result.
  bool OnMesh(const sc::Vec3& p, sc::Vec3* snapped = nullptr) {
    sc::NavMeshHit hit;
    if (!sc::NavMesh::SamplePosition(p, hit, kOnMesh)) return false;
    if (snapped) *snapped = hit.position;
    return true;
  }

  // Both ends are snapped to the mesh first, and a path that stops short of the goal counts as a
  // failure. An end off the mesh therefore also gives false.
  bool Walkable(const sc::Vec3& from, const sc::Vec3& to) {
    sc::Vec3 a, b;
    if (!OnMesh(from, &a) || !OnMesh(to, &b)) return false;
    sc::NavMeshPath path;
    return sc::NavMesh::CalculatePath(a, b, path) && path.complete;
  }

  void CheckEnemy(Enemy* e, Step* step, const std::string& where) {
    sc::Vec3 from = e->transform()->position();
    if (auto* d = e->GetComponent<Delta>()) {
      // Without a landing point there is no start for the walk, so the enemy's other checks are
      // skipped too.
      if (!d->finalPos) {
        Problem(where + ": glider without a landing point");
        return;
      }
      from = d->finalPos->position();
    }
    if (!OnMesh(from)) Problem(where + ": stands off the navigation mesh");
    else if (!Walkable(from, step->transform()->position())) Problem(where + ": cannot walk to its step");
    if (auto* n = e->GetComponent<Ninja>(); n && !n->smokeFx()) Problem(where + ": ninja without a smoke template");
    for (EnemyBarrel* b : e->GetComponentsInChildren<EnemyBarrel>(true))
      if (!b->enemyToSpawn) Problem(where + ": barrel without an enemy to release");
  }

  void CheckActivable(Activable* a, bool anyEnemy) {
    const std::string where = a->gameObject()->name();
    // An activable that has its own currentStep passes even in a map without enemies.
    if (!anyEnemy && !a->currentStep) Problem(where + ": no enemy in the map to take a wave from; it never fires");
    switch (a->activeType) {
      case TypeOfActivable::tntBoom:
      case TypeOfActivable::tntFlash:
      case TypeOfActivable::coinBox:
        if (!a->fxExplosion) Problem(where + ": box without its blast");
        if (!a->fracture) Problem(where + ": box without fragments");
        break;
      case TypeOfActivable::rescueSoldier:
        if (!a->soldier) Problem(where + ": cage without a soldier");
        if (a->transform()->childCount() < 3) Problem(where + ": cage without its bars (third child)");
        break;
      case TypeOfActivable::maneki:
        if (!a->fxExplosion) Problem(where + ": lucky cat without its sparkle");
        break;
      case TypeOfActivable::citizen:
        if (!a->GetComponent<sc::Animator>()) Problem(where + ": citizen without an animator");
        break;
    }
  }

  void CheckMap(Map* m) {
    auto* surface = m->GetComponent<sc::NavMeshSurface>();
    if (!surface) {
      Problem("no NavMeshSurface");
      return;
    }
    // OnMesh and Walkable query this mesh, so nothing below means anything until the bake
    // succeeds; a failed one ends the check of this map.
    if (!sc::NavMesh::Bake(surface->settings(), surface->layerMask)) {
      Problem("no navigation mesh");
      return;
    }
    if (m->steps.empty()) Problem("no steps");
    bool anyEnemy = false;
    for (size_t i = 0; i < m->steps.size(); ++i) {
      Step* s = m->steps[i].get();
      const std::string where = s->gameObject()->name();
      // A step off the mesh skips its own reachability test. If step 1 of 0, 1, 2 is off the mesh,
      // step 1 gets that warning and step 2 is reported as unreachable, because Walkable needs
      // both ends on the mesh.
      if (!OnMesh(s->transform()->position())) Problem(where + ": stands off the navigation mesh");
      else if (i > 0 && !Walkable(m->steps[i - 1]->transform()->position(), s->transform()->position()))
        Problem(where + ": not reachable from the step before");
      // The wave is gathered here from enemiesParent because Step::enemies is filled only in
      // Step::Start. Enemies that also carry an Activable are left out and do not make a wave.
      std::vector<Enemy*> wave;
      if (s->enemiesParent)
        for (Enemy* e : s->enemiesParent->GetComponentsInChildren<Enemy>())
          if (!e->GetComponent<Activable>()) wave.push_back(e);
      if (s->_type == StepType::DEFAULT && wave.empty()) Problem(where + ": a fighting step with no wave never ends");
      if (s->_type == StepType::DEFAULT && !s->enemiesParent) Problem(where + ": no enemiesParent");
      // Must be complete for all steps before the activables are checked: one enemy in any wave is
      // enough for them.
      anyEnemy = anyEnemy || !wave.empty();
      for (Enemy* e : wave) CheckEnemy(e, s, where + "/" + e->gameObject()->name());
    }
    // A jump step calls NextStep as soon as it starts, so as the last one it would end the map
    // with no fight on it.
    if (!m->steps.empty() && m->steps.back()->_type == StepType::JUMP) Problem("the last step is a jump step");
    for (Activable* a : m->GetComponentsInChildren<Activable>(true)) CheckActivable(a, anyEnemy);
  }
};

// Returns -1 when the scene, the component or its numberMaps is missing. The first
// ResourcesManager found decides, and `ignoreFirst` is left untouched when there is none.
int SceneMapCount(int& ignoreFirst) {
  const sc::Json* scene = sc::Resources::LoadJson("Scenes/Game");
  if (!scene || !scene->contains("objects")) return -1;
  for (const auto& o : (*scene)["objects"])
    for (const auto& c : o.value("components", sc::Json::array()))
      if (c.value("type", "") == "ResourcesManager") {
        ignoreFirst = c.value("ignoreFirstMapRandom", 0);
        return c.value("numberMaps", -1);
      }
  return -1;
}

}  // namespace

int CheckMapContent() {
  Checker ck;
  int ignoreFirst = 0;
  const int count = SceneMapCount(ignoreFirst);
  ck.map = "Scenes/Game";
  // Without a usable count there are no map names to try, so the run ends here with one problem.
  if (count < 1) {
    ck.Problem("no ResourcesManager with numberMaps");
    return ck.problems;
  }
  // With 5 maps the accepted values are 0 to 4. This fault and a wrong file count are only
  // reported; the maps are still checked.
  if (ignoreFirst < 0 || ignoreFirst >= count) ck.Problem("ignoreFirstMapRandom is outside 0.." + std::to_string(count - 1));
  const auto listed = sc::Resources::List("Maps", {".json"});
  if (int(listed.size()) != count)
    ck.Problem("numberMaps is " + std::to_string(count) + " but there are " + std::to_string(listed.size()) + " maps");
  for (int i = 0; i < count; ++i) {
    ck.map = "Maps/Map" + std::to_string(i);
    sc::GameObject* tmpl = sc::Resources::LoadTemplate(ck.map);
    if (!tmpl) {
      ck.Problem("missing");
      continue;
    }
    // The check needs an instance, not the template, because Map::Awake is what fills `steps`.
    sc::GameObject* go = sc::Instantiate(tmpl);
    Map* m = go ? go->GetComponent<Map>() : nullptr;
    if (!m) ck.Problem("no Map component");
    else ck.CheckMap(m);
    // Object and mesh must both be gone before the next map is built, or its checks could be
    // answered by this level.
    if (go) sc::World::Current().DestroyImmediate(go);
    sc::NavMesh::Clear();
  }
  sc::Log::Info(sc::Str("map check: ", count, " maps, ", ck.problems, " problems"));
  return ck.problems;
}

}  // namespace Oxvale
