/*
 * Turns the current level number into a map template. Awake sizes a cache of empty slots and
 * publishes the component; GetMap chooses an index and _GetMap loads that slot on first use. The
 * choice stays in mapLast, so repeated calls give the same map until that reference is emptied.
 */
#include "core/ResourcesManager.h"

#include "core/DataManager.h"
#include "core/Map.h"
#include "services/AResourcesManager.h"

namespace Oxvale {

SC_REGISTER(ResourcesManager, KXBehaviour) {
  t.Field("numberMaps", &ResourcesManager::numberMaps);
  t.Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom);
  t.Field("duoSkillMax", &ResourcesManager::duoSkillMax);
  t.Field("trioSkillMax", &ResourcesManager::trioSkillMax);
  t.Field("quadraSkillMax", &ResourcesManager::quadraSkillMax);
  t.Field("pentaSkillMax", &ResourcesManager::pentaSkillMax);
  t.Field("characterMax", &ResourcesManager::characterMax);
  t.Field("spells", &ResourcesManager::spells);
  t.Field("impacts", &ResourcesManager::impacts);
  t.Field("projectiles", &ResourcesManager::projectiles);
  t.Field("ultis", &ResourcesManager::ultis);
}

void ResourcesManager::Awake() {
  KXBehaviour::Awake();
  // The count must be at least 1 before the cache is sized: a negative value cast to size_t would
  // ask for an enormous vector.
  if (numberMaps < 1) {
    sc::Log::Warning(sc::Str("ResourcesManager: numberMaps is ", numberMaps, "; the catalogue needs at least one map"));
    numberMaps = 1;
  }
  _maps.assign(size_t(numberMaps), sc::Ref<Map>());
  RESOURCESMANAGER = sc::Ref<ResourcesManager>(this);
}

Map* ResourcesManager::GetMap() {
  if (mapLast) return mapLast.get();
  int n = DATAMANAGER ? DATAMANAGER->GetLevel() - 1 : 0;
  int count = int(_maps.size());
  // With 5 maps and ignoreFirstMapRandom 2, level 5 gives n = 4 and plays map 4, while level 6
  // gives n = 5 and draws with the bounds 2 and 5. The min keeps the lower bound below the upper
  // one.
  if (n >= count) n = sc::Random::Range(std::min(ignoreFirstMapRandom, count - 1), count);
  if (n < 0) n = 0;
  Map* m = _GetMap(n);
  // A missing map template is replaced by the first one of the catalogue that loads.
  for (int i = 0; !m && i < count; ++i) {
    m = _GetMap(i);
    if (m) sc::Log::Warning(sc::Str("ResourcesManager: map ", n, " is unusable; this level plays map ", i));
  }
  mapLast = sc::Ref<Map>(m);
  return mapLast.get();
}

Map* ResourcesManager::_GetMap(int num) {
  if (_maps.empty()) return nullptr;
  int count = int(_maps.size());
  // In C++ the remainder of a negative number is negative: for -1 and 5 maps, -1 % 5 is -1, and
  // adding 5 gives index 4.
  int i = ((num % count) + count) % count;
  // A failed load leaves the slot null, so the next request for it tries again.
  if (!_maps[size_t(i)]) {
    std::string path = PATH_MAP + "Map" + std::to_string(i);
    sc::GameObject* tmpl = Brisklib::AResourcesManager::Load<sc::GameObject>(path);
    Map* m = tmpl ? tmpl->GetComponent<Map>() : nullptr;
    if (!m) sc::Log::Warning(sc::Str("ResourcesManager: map template '", path, "' is missing or has no Map"));
    _maps[size_t(i)] = sc::Ref<Map>(m);
  }
  return _maps[size_t(i)].get();
}

int ResourcesManager::TierMax(int tier) const {
  switch (tier) {
    case 0: return duoSkillMax;
    case 1: return trioSkillMax;
    case 2: return quadraSkillMax;
    case 3: return pentaSkillMax;
    default: return 0;
  }
}

}  // namespace Oxvale
