/*
 * Compares the authored data with what the casting code expects, and logs a warning for each
 * mismatch. CheckSpellContent runs the passes in turn: the clips of each character, the indexed
 * projectiles and impacts, the named effects, then the ghost ball and the casting prefixes. Each
 * pass reads its own JSON and returns its count of problems, and the sum is logged and returned.
 * The casting event table and CheckCastingEvents stand apart from file reading, so an event list
 * can be checked without any assets.
 */
#include "effects/SpellContentCheck.h"

#include <fstream>
#include <set>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/data/Resources.h"

namespace Oxvale {

namespace {

using Events = std::vector<std::string>;

// Parsing runs with exceptions off, so broken text comes back as a discarded value. Callers get
// the same empty result for a file that is missing and one that does not parse.
std::optional<sc::Json> ReadJson(const std::string& path, const std::vector<std::string>& extensions) {
  auto file = sc::Resources::FindFile(path, extensions);
  if (!file) return std::nullopt;
  std::ifstream in(*file);
  std::stringstream ss;
  ss << in.rdbuf();
  sc::Json j = sc::Json::parse(ss.str(), nullptr, false);
  if (j.is_discarded()) return std::nullopt;
  return j;
}

// Indexes of `projectiles` (with the behaviour each template must carry) and `impacts` that the
// casting code spawns.
const std::vector<std::pair<int, const char*>> kProjectilesUsed = {
    {0, "FireBall"}, {1, "EnergyBall"}, {2, "Lighning"}, {3, "Vortex"}, {4, "Kunai"}, {5, "Rock"}, {6, "FireWave"},
    {7, "TornadoThrow"}, {8, "WindBlow"}, {9, "BounceBall"}, {10, "WaterSplash"}, {11, "WaterWave"}, {12, "IceTrail"},
    {13, "IceGround"}, {14, "IceRock"}, {15, "FireTrail"}, {16, "LaserBeam"}, {17, "Cloud"}, {18, "FireWall"},
    {19, "LaserStraight"}, {20, "KameHa"}, {21, "IceLaser"}, {22, "Meteor"}, {23, "Decoy"}, {24, "Grenade"},
    {25, "LandMine"}, {26, "BubbleMissile"}, {27, "FlashGrenade"}, {28, "Whirl"}, {29, "FearZone"}, {30, "BlackHole"},
    {31, "SismicRock"}, {32, "KunaiStorm"}, {33, "Storm"}, {34, "MegaPunch"}, {35, "AmateratsuOrb"}, {36, "Tsunami"}};
// The impact texts serve just as labels in warnings, while the projectile texts above are also
// looked up as component types.
const std::vector<std::pair<int, const char*>> kImpactsUsed = {{0, "fire punch blast"}, {1, "impact push blast"}, {2, "ground blast"}};
// Names the game spawns through the effect table.
const std::vector<const char*> kNamedEffects = {"CoinEnemy", "SkullFear", "StunStar", "HitSmoke", "EffectMC", "ConstantMC",
                                                "BlackHoleExplosion", "DirtExplosion", "DirtExplosionLoop",
                                                "SmokeExplosionDark", "MetalHit2D", "TimeExplosion", "MCExplosion"};

// Searches depth first: the node's own components, then what lies under "children" and "objects",
// and the first match wins. The result points into the given document, so it is valid only as long
// as that document lives and is not reassigned.
const sc::Json* FindComponent(const sc::Json& node, const std::string& type) {
  if (!node.is_object()) return nullptr;
  if (auto it = node.find("components"); it != node.end() && it->is_array())
    for (const auto& c : *it)
      if (c.is_object() && c.value("type", "") == type) return &c;
  for (const char* key : {"children", "objects"}) {
    if (auto it = node.find(key); it != node.end() && it->is_array())
      for (const auto& ch : *it)
        if (const sc::Json* r = FindComponent(ch, type)) return r;
  }
  return nullptr;
}

// Counting and logging happen together, so a pass's count matches the warnings it wrote.
void Problem(int& n, const std::string& m) {
  ++n;
  sc::Log::Warning("content check: " + m);
}

// Follows a chain of files: character template, Animator, controller, then for each trigger the
// transition, its state and that state's clip. A break before the triggers ends the check for this
// character; a break at one trigger is reported and the next is tried. Characters that share a
// controller each report its problems again.
int CheckClips(const std::string& character) {
  int n = 0;
  auto tmpl = ReadJson(character, {".json"});
  const sc::Json* anim = tmpl ? FindComponent(*tmpl, "Animator") : nullptr;
  // A variant of another character template shares its animator.
  for (int depth = 0; !anim && tmpl && tmpl->contains("template") && (*tmpl)["template"].is_string() && depth < 8; ++depth) {
    // Replacing the document would invalidate a component pointer into it, so the pointer is
    // looked up afresh on the next line. The limit of 8 steps ends the walk if templates refer to
    // each other in a circle.
    tmpl = ReadJson((*tmpl)["template"].get<std::string>(), {".json"});
    anim = tmpl ? FindComponent(*tmpl, "Animator") : nullptr;
  }
  if (!anim || !anim->contains("controller") || !(*anim)["controller"].is_string()) {
    Problem(n, character + ": no Animator controller");
    return n;
  }
  const std::string ctrlPath = (*anim)["controller"].get<std::string>();
  auto ctrl = ReadJson(ctrlPath, {".controller"});
  if (!ctrl) {
    Problem(n, character + ": controller " + ctrlPath + " missing or broken");
    return n;
  }
  for (const auto& [trigger, required] : RequiredCastingEvents()) {
    std::string state;
    // The first transition that has this trigger among its conditions and names a target decides
    // the state; later ones are ignored.
    for (const auto& t : (*ctrl).value("transitions", sc::Json::array()))
      for (const auto& c : t.value("conditions", sc::Json::array()))
        if (c.value("parameter", "") == trigger && state.empty()) state = t.value("to", "");
    if (state.empty()) {
      Problem(n, ctrlPath + ": no casting clip for trigger \"" + trigger + "\"");
      continue;
    }
    std::string clipPath;
    for (const auto& s : (*ctrl).value("states", sc::Json::array()))
      if (s.value("name", "") == state) clipPath = s.value("clip", "");
    auto clip = clipPath.empty() ? std::nullopt : ReadJson(clipPath, {".clip"});
    if (!clip) {
      Problem(n, ctrlPath + ": state " + state + " of \"" + trigger + "\" has no readable clip");
      continue;
    }
    std::vector<std::pair<float, std::string>> timed;
    for (const auto& e : (*clip).value("events", sc::Json::array())) timed.emplace_back(e.value("time", 0.0f), e.value("function", ""));
    // Events may be authored in any order, but the check below judges their sequence. The stable
    // sort keeps the authored order of events that share a time, and an event without a time
    // counts as 0.
    std::stable_sort(timed.begin(), timed.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Events events;
    for (auto& [t, f] : timed) events.push_back(f);
    for (const auto& m : CheckCastingEvents(trigger, events)) Problem(n, clipPath + ": " + m);
  }
  return n;
}

int CheckIndexes() {
  int n = 0;
  auto scene = ReadJson("Scenes/Game", {".json"});
  const sc::Json* rm = scene ? FindComponent(*scene, "ResourcesManager") : nullptr;
  if (!rm) {
    Problem(n, "Scenes/Game: no ResourcesManager");
    return n;
  }
  // The count is captured by reference, so both calls below add to the same total. A list absent
  // from the manager reads as empty, and then each used index is reported.
  auto check = [&](const char* list, const std::vector<std::pair<int, const char*>>& used, bool componentNames) {
    const sc::Json arr = rm->value(list, sc::Json::array());
    for (const auto& [i, what] : used) {
      // The index is compared with the size before the access, and a null entry counts as a gap
      // just like an index past the end.
      const bool present = i < int(arr.size()) && !arr[size_t(i)].is_null();
      if (!present) {
        // Every spell has its effect: a gap would leave a cast that does nothing.
        Problem(n, std::string(list) + " " + std::to_string(i) + " (" + what + ") is used but absent");
        continue;
      }
      const sc::Json& e = arr[size_t(i)];
      const std::string path = e.is_string() ? e.get<std::string>() : e.value("asset", "");
      // An entry is either a path or an object with an "asset" path. One that is present but names
      // no path gets no further check.
      if (path.empty()) continue;
      if (!sc::Resources::FindFile(path, {".json"})) {
        Problem(n, std::string(list) + " " + std::to_string(i) + ": template " + path + " not found");
        continue;
      }
      // The casting code reaches the projectile's behaviour by its type: a template without it
      // would spawn a harmless shell.
      if (componentNames) {
        auto tmpl = ReadJson(path, {".json"});
        if (!tmpl || !FindComponent(*tmpl, what))
          Problem(n, std::string(list) + " " + std::to_string(i) + ": template " + path + " carries no " + what);
      }
    }
  };
  check("projectiles", kProjectilesUsed, true);
  check("impacts", kImpactsUsed, false);
  return n;
}

int CheckNamedEffects() {
  int n = 0;
  auto table = ReadJson("Effects/FxDictionnary", {".json"});
  const sc::Json* fx = table ? FindComponent(*table, "FxDictionnary") : nullptr;
  // If the table cannot be read or has no FxDictionnary, this set stays empty and each expected
  // name is reported below.
  std::set<std::string> registered;
  if (fx)
    for (const auto& e : fx->value("_fxArray", sc::Json::array())) {
      if (!e.is_string()) continue;
      const std::string path = e.get<std::string>();
      auto t = ReadJson(path, {".json"});
      // A template is registered under its object name (its file name when unnamed).
      std::string name = t ? t->value("name", "") : "";
      // Without a slash the search gives npos, and adding 1 wraps to 0, so the whole path is the
      // name. "Effects/DirtExplosion" gives "DirtExplosion".
      if (name.empty()) name = path.substr(path.find_last_of('/') + 1);
      // A listed template that cannot be read does not count as registered, even though its path
      // would supply a name.
      if (t) registered.insert(name);
    }
  for (const char* name : kNamedEffects)
    if (!registered.count(name)) Problem(n, std::string("named effect \"") + name + "\" is spawned but not registered");
  return n;
}

// The ghost-ball special move fires projectiles 37 with every point drawn, and the quick spell
// casts by each tier's casting prefix: both must be there, or the move and the button do nothing.
int CheckSpecialMovesAndQuickSpell() {
  int n = 0;
  auto scene = ReadJson("Scenes/Game", {".json"});
  const sc::Json* rm = scene ? FindComponent(*scene, "ResourcesManager") : nullptr;
  if (!rm) return n;  // reported by CheckIndexes
  const sc::Json projectiles = rm->value("projectiles", sc::Json::array());
  // Index 37 needs at least 38 entries; a shorter list yields a null value, which leads to an
  // empty path and the warning below.
  const sc::Json ghost = projectiles.size() > 37 ? projectiles[37] : sc::Json();
  const std::string path = ghost.is_string() ? ghost.get<std::string>() : ghost.is_object() ? ghost.value("asset", "") : "";
  auto tmpl = path.empty() ? std::nullopt : ReadJson(path, {".json"});
  if (!tmpl || !FindComponent(*tmpl, "GhostBall"))
    Problem(n, "projectiles 37: the ghost ball template (with a GhostBall) is missing");
  const char* prefixes[4] = {"UseDuoSkill", "UseTrioSkill", "UseQuadraSkill", "UsePentaSkill"};
  const sc::Json tiers = rm->value("spells", sc::Json::array());
  for (size_t t = 0; t < 4; ++t) {
    // A missing tier, or one that is not an object, gives an empty string, which matches no prefix
    // and is reported like a wrong one.
    const std::string line = t < tiers.size() && tiers[t].is_object() ? tiers[t].value("linesNumber", "") : "";
    if (line != prefixes[t])
      Problem(n, "spells " + std::to_string(t) + ": linesNumber \"" + line + "\" is not the casting prefix \"" + prefixes[t] + "\"");
  }
  return n;
}

}  // namespace

// Maps each animator trigger to the events its clip must fire, in the order listed. The closing
// EndSkill is left out because CheckCastingEvents demands it of each trigger here, so the empty
// list of MegaPunch still requires that one event. The table is built once and stays alive, which
// lets callers keep references into it.
const std::vector<std::pair<std::string, Events>>& RequiredCastingEvents() {
  static const std::vector<std::pair<std::string, Events>> table = {
      {"FireBall", {"InvokeFireBallBlue"}},
      {"EnergyBalls", {"InvokeEnergyBalls"}},
      {"BounceFireBall", {"InvokeBounceBall"}},
      {"Kunais", {"InvokeKunai"}},
      {"Grenade", {"InvokeGrenade"}},
      {"LandMine", {"InvokeLandMine"}},
      {"BubbleMissile", {"InvokeBubbleMissile"}},
      {"FlashGrenade", {"InvokeFlashGrenade"}},
      {"ImpactPush", {"InvokeImpactPush"}},
      {"Punch", {"InvokeImpactPunch"}},
      {"GroundImpacts", {"InvokeGroundImpact"}},
      {"Meteor", {"MeteorActivation"}},
      {"KunaiStorm", {"KunaiStormActivation"}},
      {"LaserBeam", {"InvokeLaserBeam"}},
      {"LaserStraight", {"InvokeLaserStraight", "LaserActivation", "KillLaserStraight"}},
      {"KameHa", {"InvokeKameHa", "KameHaActivation", "KillKameHa"}},
      {"IceLaser", {"InvokeIceLaser", "IceLaserActivation", "KillIceLaser"}},
      {"Lightning", {"LightningImpact"}},
      {"Amateratsu", {"InvokeAmateratsu", "AmateratsuActivation"}},
      {"Storm", {"StormActivation"}},
      {"Cloud", {"CloudActivation"}},
      {"BlackHole", {"BlackHoleActivation"}},
      {"FearZone", {"FearActivation"}},
      {"Vortex", {"VortexImpact"}},
      {"WindBlow", {"InvokeWindBlow"}},
      {"TornadoThrow", {"InvokeTornado"}},
      {"Rock", {"InvokeRock", "ThrowRock"}},
      {"IceRock", {"InvokeIceRock", "ShatterIceRock"}},
      {"IceTrail", {"InvokeIceTrail"}},
      {"IceGround", {"IceGroundImpact"}},
      {"SismicRock", {"SismicActivation"}},
      {"FireWall", {"FireWallActivation"}},
      {"FireTrail", {"InvokeFireTrail"}},
      {"FireWave", {"InvokeFireWave"}},
      {"WaterSplash", {"InvokeWaterSplash"}},
      {"WaterWave", {"InvokeWaterWave"}},
      {"Tsunami", {"InvokeTsunami"}},
      {"Decoy", {"DecoyActivation"}},
      {"MegaPunch", {}},
  };
  return table;
}

// Expects events already sorted by time and returns one message per fault. Other events may stand
// between the required ones. A trigger that is not in the table has no rules and gives an empty
// result.
std::vector<std::string> CheckCastingEvents(const std::string& trigger, const Events& events) {
  std::vector<std::string> out;
  const Events* required = nullptr;
  for (const auto& [t, r] : RequiredCastingEvents())
    if (t == trigger) required = &r;
  if (!required) return out;
  size_t at = 0;
  for (const std::string& need : *required) {
    // The search resumes after the last match. For "Rock" with ThrowRock, InvokeRock, EndSkill,
    // InvokeRock is found at 1 and the search for ThrowRock starts at 2 and fails; as it does
    // occur earlier, it is reported as out of order, not as lacking.
    size_t k = at;
    while (k < events.size() && events[k] != need) ++k;
    if (k == events.size()) {
      const bool anywhere = std::find(events.begin(), events.end(), need) != events.end();
      out.push_back("\"" + trigger + "\" clip " + (anywhere ? "fires " + need + " out of order" : "lacks " + need));
      // The position stays where it was, so one missing event does not make the later ones fail
      // too.
      continue;
    }
    at = k + 1;
  }
  // The emptiness test must come first, since back() on an empty list is undefined. An empty
  // "Rock" clip therefore gives three messages: two lacking events and this one.
  if (events.empty() || events.back() != "EndSkill")
    out.push_back("\"" + trigger + "\" clip does not end with EndSkill");
  return out;
}

// Returns 0 when nothing was found wrong. Problems are only logged and counted; nothing is stopped
// or changed here.
int CheckSpellContent() {
  int n = 0;
  for (const std::string& c : sc::Resources::List("Characters", {".json"})) n += CheckClips(c);
  n += CheckIndexes();
  n += CheckNamedEffects();
  n += CheckSpecialMovesAndQuickSpell();
  sc::Log::Info("spell content check: " + std::to_string(n) + " problems");
  return n;
}

}  // namespace Oxvale
