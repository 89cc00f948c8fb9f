/*
 * Finds the barrel component and its field by name and writes true through the field's own loader,
 * whose result is returned; a null enemy, a missing component or a missing field gives false.
 */
#include "ultimates/Barrels.h"

#include "enemies/Enemy.h"
#include "engine/core/Reflection.h"

namespace Oxvale {

bool CrushBarrel(Enemy* e) {
  if (!e) return false;
  sc::Component* barrel = e->gameObject()->GetComponentByName("EnemyBarrel");
  if (!barrel) return false;
  const sc::FieldInfo* f = barrel->GetType().FindField("crushed");
  if (!f) {
    sc::Log::Warning(sc::Str("'", e->gameObject()->name(), "': its EnemyBarrel has no 'crushed' field"));
    return false;
  }
  sc::FieldLoadContext ctx;
  ctx.component = "EnemyBarrel";
  ctx.field = "crushed";
  return f->load(barrel, sc::Json(true), ctx);
}

}  // namespace Oxvale
