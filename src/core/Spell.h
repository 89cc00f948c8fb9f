#pragma once
// The spell catalogue: one SpellType per tier (index = pattern length − 2); spell number n of a
// tier is element n − 1 of its list.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Texture.h"

namespace Oxvale {

struct Spell {
  sc::Ref<sc::Sprite> sPower;  // icon shown by the quick spell and the spell dex
  std::string powerName;       // the spell's name; also a stored key
  static void Reflect(sc::TypeBuilder<Spell>& t) {
    t.Field("sPower", &Spell::sPower);
    t.Field("powerName", &Spell::powerName);
  }
};

struct SpellType {
  std::string linesNumber;  // casting prefix: "UseDuoSkill", "UseTrioSkill"...
  std::vector<Spell> spells;
  static void Reflect(sc::TypeBuilder<SpellType>& t) {
    t.Field("linesNumber", &SpellType::linesNumber);
    t.Field("spells", &SpellType::spells);
  }
};

}  // namespace Oxvale
