/*
 * Plays a level as a queue of steps. Waking registers the map with GAME and gathers the steps; the
 * Playing state then activates the first. Each later NextStep(false) drops the finished front step
 * and activates the new front, and EndMap runs once the queue is empty.
 */
#include "core/Map.h"

#include "casting/Character.h"
#include "casting/MenuGame.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Step.h"

namespace Oxvale {

SC_REGISTER(Map, KXBehaviour) {
  t.Field("stepsParent", &Map::stepsParent);
  t.Method("EndMap", &Map::EndMap);
}

namespace {
// Depth first, parents before children, siblings in order; active objects only.
void CollectSteps(sc::Transform* t, std::vector<sc::Ref<Step>>& out) {
  for (int i = 0; i < t->childCount(); ++i) {
    sc::Transform* c = t->GetChild(i);
    if (!c->gameObject()->activeSelf()) continue;
    if (Step* s = c->gameObject()->GetComponent<Step>()) out.emplace_back(s);
    CollectSteps(c, out);
  }
}
}  // namespace

void Map::Awake() {
  KXBehaviour::Awake();
  if (GAME) GAME->map = sc::Ref<Map>(this);
  if (stepsParent) CollectSteps(stepsParent->transform(), steps);
  else sc::Log::Warning(sc::Str("Map '", gameObject()->name(), "': no stepsParent"));
  if (PLAYER) PLAYER->InitCharacter();
}

void Map::Start() {
  if (GAME && GAME->menuGame) GAME->menuGame->ResetUI();
  if (GAME) {
    GAME->onStateChange.Subscribe(this, [this](Game::States s) {
      if (s == Game::States::Playing) NextStep(true);
    });
  }
}

void Map::OnDestroyNotQuitting() {
  // Every return home destroys the map: its handler must not outlive it.
  if (GAME) GAME->onStateChange.UnsubscribeAll(this);
}

void Map::NextStep(bool firstStep) {
  // The first call must not erase, since steps[0] has not been played yet. With steps A and B,
  // NextStep(true) activates A, the next call erases A and activates B, and the one after erases B
  // and ends the map.
  if (!firstStep) {
    if (!steps.empty()) steps.erase(steps.begin());
    if (steps.empty()) {
      EndMap();
      return;
    }
  }
  // Reached only on the first call: a map that starts with no steps activates nothing and is not
  // won.
  if (steps.empty()) return;
  if (Step* s = steps.front().get()) s->Activate();
  if (PLAYER && PLAYER->Character()) PLAYER->Character()->CleanTransform();
}

void Map::EndMap() {
  InvokeCallback(1.0f, [] {
    if (GAME) GAME->Win();
  });
}

Step* Map::CurrentStep() const { return steps.empty() ? nullptr : steps.front().get(); }

}  // namespace Oxvale
