#pragma once
// ResourcesManager: the catalogue of authored content — the level maps and how a level number
// picks one, the spell catalogue by tier with the tier maxima, and the effect templates other
// components spawn by index.
#include <string>
#include <vector>

#include "core/KXBehaviour.h"
#include "core/Spell.h"

namespace Oxvale {

class Map;

class ResourcesManager : public KXBehaviour {
  SC_OBJECT(ResourcesManager)
 public:
  static inline const std::string PATH_MAP = "Maps/";

  int numberMaps = 1;
  int ignoreFirstMapRandom = 0;
  int duoSkillMax = 10;
  int trioSkillMax = 10;
  int quadraSkillMax = 10;
  int pentaSkillMax = 10;
  int characterMax = 13;  // character templates "Characters/Chara0" to Chara(characterMax - 1)
  std::vector<SpellType> spells;
  std::vector<sc::Ref<sc::GameObject>> impacts;
  std::vector<sc::Ref<sc::GameObject>> projectiles;
  std::vector<sc::Ref<sc::GameObject>> ultis;
  sc::Ref<Map> mapLast;  // the map template chosen for the current level

  void Awake() override;
  // The map template for the current level (drawn at random past the catalogue, kept until won).
  Map* GetMap();
  // The map template of index `num` modulo the catalogue size, loaded on first use.
  Map* _GetMap(int num);
  // Maximum number of spells of a tier (0 duo … 3 penta).
  int TierMax(int tier) const;

 private:
  std::vector<sc::Ref<Map>> _maps;
};

}  // namespace Oxvale
