/*
 * Gathers, on each update, the current step's activated enemies that have a live agent and no
 * recorded instance id, and warps them into a row facing the caster.
 */
#include "casting/DevWave.h"

#include "casting/Character.h"
#include "casting/Player.h"
#include "core/Game.h"
#include "core/Map.h"
#include "core/Step.h"
#include "enemies/Enemy.h"
#include "engine/navigation/NavMeshAgent.h"

namespace Oxvale {

SC_REGISTER(DevWave, KXBehaviour) {}

void DevWave::Update() {
  if (!GAME || !GAME->map || !PLAYER) return;
  Step* step = GAME->map->CurrentStep();
  Character* chara = PLAYER->Character();
  if (!step || !chara) return;
  std::vector<Enemy*> fresh;
  for (const auto& e : step->enemies)
    if (e && e->_activated() && e->agent() && e->agent()->isActiveAndEnabled() && !_placed.count(e->GetInstanceID()))
      fresh.push_back(e.get());
  if (fresh.empty()) return;
  const sc::Transform* ct = chara->transform();
  sc::Vec3 forward = ct->forward();
  // Flattened so that a tilted aim still puts the row at the full distance; a vertical aim falls
  // back to +Z.
  forward.y = 0;
  forward = glm::length(forward) > 1e-3f ? sc::math::Normalized(forward) : sc::Vec3(0, 0, 1);
  const sc::Vec3 right(forward.z, 0, -forward.x);
  // Indexes 0, 1, 2, 3 and 4 get side offsets of 0, +2, -2, +4 and -4.
  for (size_t i = 0; i < fresh.size(); ++i) {
    Enemy* e = fresh[i];
    _placed.insert(e->GetInstanceID());
    // The first on the aim, the others 2 m apart on alternate sides.
    const float side = float((i + 1) / 2) * 2.0f * (i % 2 ? 1.0f : -1.0f);
    const sc::Vec3 spot = ct->position() + forward * distance + right * side;
    e->agent()->Warp(spot);
    if (!walk) e->agent()->SetIsStopped(true);
    e->transform()->LookAt(sc::Vec3(ct->position().x, e->transform()->position().y, ct->position().z));
  }
}

}  // namespace Oxvale
