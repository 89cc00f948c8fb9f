/*
 * Compares the game scene's JSON, the attack templates and the character templates with what the
 * ultimates rely on. CheckUltimateContent finds the ResourcesManager and Cam components in the
 * scene, follows their references to templates and controllers, and hands these to
 * CheckUltiTemplate and CheckUltimateTriggers. Those two return their findings as texts and log
 * nothing themselves; Problem then counts and logs them. The JSON helpers return pointers into the
 * loaded scene, which must stay alive while they are used.
 */
#include "ultimates/UltimateContentCheck.h"

#include <algorithm>

#include "effects/ImpactBoom.h"
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/data/Resources.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "ultimates/DemonUlt.h"
#include "ultimates/ShadowUlt.h"
#include "ultimates/UltType.h"
#include "ultimates/UltimateManager.h"

namespace Oxvale {

namespace {

// Name i is printed beside the findings for template i, so the order has to follow the index
// constants that CheckUltiTemplate switches on.
const char* const kUltiNames[UltimateManager::kUltiCount] = {"massive ball", "sword", "mountain", "shadow", "demon"};

const sc::GameObject* Child(const sc::GameObject* go, int i) {
  // A null parent or an index past the last child gives null, so callers need to test only the
  // result.
  if (!go || i >= go->transform()->childCount()) return nullptr;
  return go->transform()->GetChild(i)->gameObject();
}

bool HasSphereTrigger(const sc::GameObject* go) {
  // Requires a non-null object. One sphere collider marked as a trigger is enough; a solid one
  // does not count.
  for (sc::SphereCollider* c : go->GetComponentsInChildren<sc::SphereCollider>(true))
    if (c->isTrigger) return true;
  return false;
}

// The blast or impact at child `i`: inactive until its moment, an ImpactBoom with a sphere trigger.
void CheckBlast(const sc::GameObject* root, int i, const char* what, std::vector<std::string>& out) {
  const sc::GameObject* blast = Child(root, i);
  if (!blast) {
    out.push_back(std::string("child ") + std::to_string(i) + " (" + what + ") is missing");
    return;
  }
  // From here the tests are independent, so one blast can add up to three findings; only a missing
  // child ends the check early.
  if (blast->activeSelf()) out.push_back(std::string("child ") + std::to_string(i) + " (" + what + ") must start inactive");
  if (!blast->GetComponent<ImpactBoom>()) out.push_back(std::string("child ") + std::to_string(i) + " (" + what + ") has no ImpactBoom");
  if (!HasSphereTrigger(blast)) out.push_back(std::string("child ") + std::to_string(i) + " (" + what + ") has no sphere trigger");
}

void CheckAnimatorTrigger(const sc::Animator* anim, const char* what, const std::string& trigger, std::vector<std::string>& out) {
  if (!anim || !anim->controller) {
    out.push_back(std::string(what) + " has no animator controller");
    return;
  }
  // The shared trigger check runs with a single trigger and no event, and each finding gets the
  // part's name in front.
  for (const std::string& p : CheckUltimateTriggers(anim->controller.get(), {trigger})) out.push_back(std::string(what) + ": " + p);
}

void Problem(int& n, const std::string& m) {
  // Counting and logging happen together, so the total returned at the end equals the number of
  // warnings.
  ++n;
  sc::Log::Warning("ultimate content check: " + m);
}

// The object of a scene at a reference path ("Root/Child/...").
const sc::Json* SceneNode(const sc::Json& scene, const std::string& path) {
  // A scene without an "objects" list leaves the pointer null, the loop is skipped and the result
  // is null.
  const sc::Json* list = scene.is_object() && scene.contains("objects") ? &scene["objects"] : nullptr;
  const sc::Json* node = nullptr;
  size_t from = 0;
  while (list && list->is_array()) {
    // Each turn cuts one name out of the path. For "Rig/Cut" the first turn has slash 3 and name
    // "Rig", then from becomes 4 and the second turn takes "Cut" up to the end.
    const size_t slash = path.find('/', from);
    const std::string name = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    node = nullptr;
    // The loop does not stop at a match, so among siblings of the same name the last one is taken.
    for (const auto& c : *list)
      if (c.is_object() && c.value("name", "") == name) node = &c;
    // Ends on a name not found, giving null, or on the last name of the path, giving its node.
    if (!node || slash == std::string::npos) return node;
    from = slash + 1;
    // A node without children ends the loop while names are still left, which gives null.
    list = node->is_object() && node->contains("children") ? &(*node)["children"] : nullptr;
  }
  return nullptr;
}

const sc::Json* ComponentOf(const sc::Json& node, const std::string& type) {
  if (!node.is_object()) return nullptr;
  auto list = node.find("components");
  if (list == node.end() || !list->is_array()) return nullptr;
  // The first component of the type wins if a node carries several.
  for (const auto& c : *list)
    if (c.is_object() && c.value("type", "") == type) return &c;
  return nullptr;
}

const sc::Json* FindComponentDeep(const sc::Json& node, const std::string& type) {
  if (!node.is_object()) return nullptr;
  // Depth first, the node itself before its descendants, so the first match in scene order is
  // returned.
  if (const sc::Json* c = ComponentOf(node, type)) return c;
  // The scene's root lists its nodes under "objects" and a node lists its own under "children";
  // trying both lets one function start from either.
  for (const char* key : {"objects", "children"})
    if (node.contains(key) && node[key].is_array())
      for (const auto& ch : node[key])
        if (const sc::Json* c = FindComponentDeep(ch, type)) return c;
  return nullptr;
}

std::string RefPath(const sc::Json& v) {
  // A reference may be a plain string or an object with "asset" or "ref", and "asset" wins when
  // both are strings. Any other form gives an empty path, which the callers treat as not set.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_object()) {
    if (v.contains("asset") && v["asset"].is_string()) return v["asset"].get<std::string>();
    if (v.contains("ref") && v["ref"].is_string()) return v["ref"].get<std::string>();
  }
  return "";
}

}  // namespace

std::vector<std::string> CheckUltimateTriggers(const sc::AnimatorController* controller, const std::vector<std::string>& triggers,
                                               const std::string& event) {
  std::vector<std::string> out;
  if (!controller) {
    out.push_back("no controller");
    return out;
  }
  for (const std::string& trigger : triggers) {
    // A parameter of the right name but another type is reported like a missing one, because the
    // attacks fire these names with SetTrigger.
    const int p = controller->FindParameter(trigger);
    if (p < 0 || controller->parameters[size_t(p)].type != sc::AnimatorParameterType::Trigger) {
      out.push_back("no trigger \"" + trigger + "\"");
      continue;
    }
    const sc::AnimatorState* state = nullptr;
    // Takes the target of the first transition conditioned on the parameter. A target index
    // outside the state list is passed over, so with targets -1, 4 and 6 in that order, state 4 is
    // checked if it exists.
    for (const auto& t : controller->transitions)
      for (const auto& c : t.conditions)
        if (c.parameter == p && !state && t.to >= 0 && size_t(t.to) < controller->states.size()) state = &controller->states[size_t(t.to)];
    if (!state) {
      out.push_back("no transition on \"" + trigger + "\"");
      continue;
    }
    if (!state->clip) {
      out.push_back("state " + state->name + " of \"" + trigger + "\" plays no clip");
      continue;
    }
    // An empty event name asks for no event, so only the clip's presence is tested.
    if (!event.empty() && std::none_of(state->clip->events.begin(), state->clip->events.end(),
                                       [&](const sc::AnimationEvent& e) { return e.function == event; }))
      out.push_back("the clip of \"" + trigger + "\" never calls " + event);
  }
  return out;
}

std::vector<std::string> CheckUltiTemplate(int index, const sc::GameObject* tmpl) {
  std::vector<std::string> out;
  if (!tmpl) {
    out.push_back("missing");
    return out;
  }
  // The child numbers tested here are the ones UltimateManager passes to GetChild, so a change of
  // layout has to be made in both places.
  switch (index) {
    case UltimateManager::kUltiBall: CheckBlast(tmpl, 0, "the blast", out); break;
    case UltimateManager::kUltiSword: {
      const sc::GameObject* blade = Child(tmpl, 0);
      // Child has already dealt with a missing blade, so one message covers both a missing object
      // and a missing mesh.
      if (!blade || !blade->GetComponent<sc::MeshRenderer>()) out.push_back("child 0 (the blade) has no mesh to redden");
      const sc::GameObject* segments = Child(tmpl, 1);
      if (!segments || segments->transform()->childCount() == 0) out.push_back("child 1 (the segments) has no segment");
      else if (segments->activeSelf()) out.push_back("child 1 (the segments) must start inactive");
      CheckBlast(tmpl, 2, "the blast", out);
      break;
    }
    case UltimateManager::kUltiMountain:
      if (!Child(tmpl, 0) || !Child(tmpl, 1)) out.push_back("children 0 and 1 (the halves) are missing");
      CheckBlast(tmpl, 2, "the impact", out);
      break;
    case UltimateManager::kUltiShadow: {
      const auto* s = tmpl->GetComponent<ShadowUlt>();
      // Without the component there is nothing further to inspect, so this is the only finding for
      // the template.
      if (!s) {
        out.push_back("no ShadowUlt");
        break;
      }
      if (!s->shadowObj) out.push_back("ShadowUlt.shadowObj is not set");
      if (!s->ninja) out.push_back("ShadowUlt.ninja is not set");
      else CheckAnimatorTrigger(s->ninja->gameObject()->GetComponent<sc::Animator>(), "the ninja", "Punch", out);
      break;
    }
    case UltimateManager::kUltiDemon: {
      const auto* d = tmpl->GetComponent<DemonUlt>();
      if (!d) {
        out.push_back("no DemonUlt");
        break;
      }
      if (!d->demon) out.push_back("DemonUlt.demon is not set");
      else if (d->demon->activeSelf()) out.push_back("DemonUlt.demon must start inactive");
      if (!d->shadowObj) out.push_back("DemonUlt.shadowObj is not set");
      if (!d->blackHole) out.push_back("DemonUlt.blackHole is not set");
      else if (d->blackHole->activeSelf()) out.push_back("DemonUlt.blackHole must start inactive");
      // DemonUlt itself plays on without these parts, skipping their tweens, so this check is
      // where an unset one gets reported.
      if (!d->meteorPoint) out.push_back("DemonUlt.meteorPoint is not set");
      CheckAnimatorTrigger(d->demonAnim.get(), "DemonUlt.demonAnim", "BlackHole", out);
      break;
    }
    default: out.push_back("no attack uses this index");
  }
  return out;
}

int CheckUltimateContent() {
  int n = 0;
  const sc::Json* scene = sc::Resources::LoadJson("Scenes/Game");
  // Everything below starts from the scene, so without it the check stops with a count of 1.
  if (!scene) {
    Problem(n, "Scenes/Game is missing or broken");
    return n;
  }
  // The attack templates.
  const sc::Json* rm = FindComponentDeep(*scene, "ResourcesManager");
  // A missing component or a field that is not an array becomes an empty array, and then every
  // slot is reported as not set.
  const sc::Json ultis = rm && rm->contains("ultis") && (*rm)["ultis"].is_array() ? (*rm)["ultis"] : sc::Json::array();
  for (int i = 0; i < UltimateManager::kUltiCount; ++i) {
    const std::string what = std::string("ultis ") + std::to_string(i) + " (" + kUltiNames[i] + ")";
    const std::string path = size_t(i) < ultis.size() ? RefPath(ultis[size_t(i)]) : "";
    if (path.empty()) {
      Problem(n, what + " is not set");
      continue;
    }
    // The file is looked up first, so a path that leads nowhere becomes a counted problem without
    // a load being tried.
    const sc::GameObject* tmpl = sc::Resources::FindFile(path, {".json"}) ? sc::Resources::LoadTemplate(path) : nullptr;
    if (!tmpl) {
      Problem(n, what + ": template " + path + " not found");
      continue;
    }
    for (const std::string& p : CheckUltiTemplate(i, tmpl)) Problem(n, what + " " + path + ": " + p);
  }
  // The cut-scene camera answers every trigger the attacks set on it.
  const sc::Json* cam = FindComponentDeep(*scene, "Cam");
  // Each step of this chain gives null or an empty path when the one before it failed, so any
  // break ends in the single "has no controller" problem.
  const sc::Json* cutNode = cam && cam->contains("cutsceneAnim") ? SceneNode(*scene, RefPath((*cam)["cutsceneAnim"])) : nullptr;
  const sc::Json* cutAnim = cutNode ? ComponentOf(*cutNode, "Animator") : nullptr;
  const std::string cutPath = cutAnim && cutAnim->contains("controller") ? RefPath((*cutAnim)["controller"]) : "";
  const sc::AnimatorController* cut = cutPath.empty() ? nullptr : sc::Resources::Load<sc::AnimatorController>(cutPath);
  if (!cut) Problem(n, "the cut-scene camera (Cam.cutsceneAnim) has no controller");
  else
    for (const std::string& p : CheckUltimateTriggers(cut, UltimateManager::CutsceneTriggers())) Problem(n, cutPath + ": " + p);
  // Every character: an ultimate type with an attack, and clips that bring the mode's scenery up.
  for (const std::string& path : sc::Resources::List("Characters", {".json"})) {
    const sc::GameObject* tmpl = sc::Resources::LoadTemplate(path);
    // A template that fails to load and one without the component are reported alike, and the rest
    // of that character's checks are skipped.
    const auto* um = tmpl ? tmpl->GetComponent<UltimateManager>() : nullptr;
    if (!um) {
      Problem(n, path + ": no UltimateManager");
      continue;
    }
    // A type without an attack does not stop the controller checks below, so both kinds of problem
    // show up in one run.
    if (!um->HasAttack()) Problem(n, path + ": currentUltType " + std::to_string(int(um->currentUltType)) + " has no attack");
    const auto* anim = tmpl->GetComponent<sc::Animator>();
    if (!anim || !anim->controller) {
      Problem(n, path + ": no animator controller");
      continue;
    }
    // The character's clips must also fire this event, since it is what switches on the mode's
    // scenery.
    for (const std::string& p : CheckUltimateTriggers(anim->controller.get(), UltimateManager::CharacterTriggers(), "ActivateUltimateModeElements"))
      Problem(n, path + ": " + p);
  }
  sc::Log::Info("ultimate content check: " + std::to_string(n) + " problems");
  return n;
}

}  // namespace Oxvale
