/*
 * Builds an AnimatorController from JSON, with states, parameters and transitions referring to
 * each other by index into the controller's vectors. FromJson reads parameters, then states, then
 * the default state, then transitions, and this order is needed: each later section looks names up
 * in the index maps that the earlier ones filled. A broken entry is logged and either left out or
 * kept with a default, and reading goes on with the rest. A loader registered during static
 * initialization makes Resources hand ".controller" files to this code.
 */
#include "engine/animation/AnimatorController.h"

#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/JsonReader.h"
#include "engine/data/Resources.h"

namespace sc {

int AnimatorController::FindParameter(const std::string& name) const {
  auto it = parameterIndex_.find(name);
  return it == parameterIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindState(const std::string& name) const {
  auto it = stateIndex_.find(name);
  return it == stateIndex_.end() ? -1 : it->second;
}

namespace {

// Matches the whole name, case included. On an unknown name it returns false and leaves `m` as it
// was, so the result must be checked before `m` is used.
bool ParseMode(const std::string& s, ConditionMode& m) {
  static const std::pair<const char*, ConditionMode> kModes[] = {
      {"if", ConditionMode::If},         {"ifNot", ConditionMode::IfNot},   {"greater", ConditionMode::Greater},
      {"less", ConditionMode::Less},     {"equals", ConditionMode::Equals}, {"notEqual", ConditionMode::NotEqual},
  };
  for (auto& [name, mode] : kModes)
    if (s == name) {
      m = mode;
      return true;
    }
  return false;
}

// Says whether a mode makes sense for a parameter type; floats, for example, have no equality
// test. The switch has no default label, so the return after it only covers a value outside the
// enum.
bool ModeFits(ConditionMode m, AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Trigger: return m == ConditionMode::If;
    case AnimatorParameterType::Bool: return m == ConditionMode::If || m == ConditionMode::IfNot;
    case AnimatorParameterType::Float: return m == ConditionMode::Greater || m == ConditionMode::Less;
    case AnimatorParameterType::Int:
      return m == ConditionMode::Greater || m == ConditionMode::Less || m == ConditionMode::Equals ||
             m == ConditionMode::NotEqual;
  }
  return false;
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::FromJson(const Json& j, const std::string& source) {
  auto ctl = std::make_unique<AnimatorController>();
  auto bad = [&](const std::string& what) { Log::Warning(Str("AnimatorController '", source, "': ", what)); };
  if (!j.is_object()) {
    bad("not a JSON object; no states");
    return ctl;
  }

  if (j.contains("parameters") && j["parameters"].is_array()) {
    for (size_t i = 0; i < j["parameters"].size(); ++i) {
      const Json& p = j["parameters"][i];
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string()) {
        bad(Str("parameter ", i, " has no name; skipped"));
        continue;
      }
      AnimatorControllerParameter par;
      par.name = p["name"].get<std::string>();
      std::string type = p.value("type", std::string());
      if (type == "float") par.type = AnimatorParameterType::Float;
      else if (type == "int") par.type = AnimatorParameterType::Int;
      else if (type == "bool") par.type = AnimatorParameterType::Bool;
      else if (type == "trigger") par.type = AnimatorParameterType::Trigger;
      else {
        bad(Str("parameter '", par.name, "' has unknown type '", type, "' (float, int, bool, trigger); skipped"));
        continue;
      }
      // Skipping a duplicate keeps the index map and the vector in step: one name, one position.
      if (ctl->parameterIndex_.count(par.name)) {
        bad(Str("parameter '", par.name, "' is listed twice; the first is kept"));
        continue;
      }
      if (p.contains("default")) {
        const Json& d = p["default"];
        // One number fills all three fields whatever the declared type, so the field that matches
        // the type is set in any case: 2.5 gives 2.5, 2 and true.
        if (d.is_number()) {
          par.defaultFloat = d.get<float>();
          par.defaultInt = int(par.defaultFloat);
          par.defaultBool = par.defaultFloat != 0;
        } else if (d.is_boolean()) {
          par.defaultBool = d.get<bool>();
          par.defaultFloat = par.defaultInt = par.defaultBool ? 1 : 0;
        } else {
          bad(Str("parameter '", par.name, "': \"default\" expects a number or a bool"));
        }
      }
      // The size before the push is the position the new parameter will get. The name has to be
      // copied into the map first, because the push moves `par` away.
      ctl->parameterIndex_[par.name] = int(ctl->parameters.size());
      ctl->parameters.push_back(std::move(par));
    }
  }

  if (j.contains("states") && j["states"].is_array()) {
    for (size_t i = 0; i < j["states"].size(); ++i) {
      const Json& s = j["states"][i];
      if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
        bad(Str("state ", i, " has no name; skipped"));
        continue;
      }
      AnimatorState st;
      st.name = s["name"].get<std::string>();
      if (ctl->stateIndex_.count(st.name)) {
        bad(Str("state '", st.name, "' is listed twice; the first is kept"));
        continue;
      }
      // A state whose clip fails to load is still added, so transitions that name it keep
      // resolving. The loop flag comes from the clip here and must be set before "loop" is read
      // below, which overrides it: a looping clip with "loop": false gives a state that does not
      // loop.
      if (s.contains("clip") && s["clip"].is_string()) {
        auto* clip = Resources::Load<AnimationClip>(s["clip"].get<std::string>());
        if (!clip) bad(Str("state '", st.name, "': clip '", s["clip"].get<std::string>(), "' is missing; the state is empty"));
        st.clip = clip;
        st.loop = clip ? clip->loop : false;
      }
      if (s.contains("speed")) {
        if (s["speed"].is_number()) st.speed = s["speed"].get<float>();
        else bad(Str("state '", st.name, "': \"speed\" expects a number"));
      }
      if (s.contains("loop")) {
        if (s["loop"].is_boolean()) st.loop = s["loop"].get<bool>();
        else bad(Str("state '", st.name, "': \"loop\" expects true or false"));
      }
      if (s.contains("speedParameter") && s["speedParameter"].is_string()) {
        // The index is stored only for a float parameter. Otherwise speedParameter stays -1, its
        // value for "none".
        int p = ctl->FindParameter(s["speedParameter"].get<std::string>());
        if (p < 0 || ctl->parameters[size_t(p)].type != AnimatorParameterType::Float)
          bad(Str("state '", st.name, "': speed parameter '", s["speedParameter"].get<std::string>(), "' is no float parameter; ignored"));
        else st.speedParameter = p;
      }
      ctl->stateIndex_[st.name] = int(ctl->states.size());
      ctl->states.push_back(std::move(st));
    }
  }
  if (ctl->states.empty()) bad("no states; the animator will do nothing");

  // Without a usable name defaultState keeps its initial 0. That holds with an empty state list
  // too, so it is a valid index only when `states` is not empty.
  if (j.contains("defaultState")) {
    int d = j["defaultState"].is_string() ? ctl->FindState(j["defaultState"].get<std::string>()) : -1;
    if (d < 0) bad("\"defaultState\" names no state; using the first");
    else ctl->defaultState = d;
  }

  // Collected apart and joined at the end, which gives the order the header promises whatever the
  // file's order. A file listing A -> B, any -> C, B -> A ends up as any -> C, A -> B, B -> A.
  std::vector<AnimatorTransition> fromAny, fromStates;
  if (j.contains("transitions") && j["transitions"].is_array()) {
    for (size_t i = 0; i < j["transitions"].size(); ++i) {
      const Json& t = j["transitions"][i];
      std::string where = Str("transition ", i);
      if (!t.is_object()) {
        bad(where + " is not an object; skipped");
        continue;
      }
      AnimatorTransition tr;
      std::string from = t.value("from", std::string());
      std::string to = t.value("to", std::string());
      // "any" is tested before the lookup, so as a source it never means a state of that name.
      // Since -1 stands both for "any" and for a failed lookup, the check below has to look at the
      // text again to tell them apart.
      tr.from = from == "any" ? -1 : ctl->FindState(from);
      tr.to = ctl->FindState(to);
      if ((tr.from < 0 && from != "any") || tr.to < 0) {
        bad(Str(where, " (", from, " -> ", to, ") names an unknown state; skipped"));
        continue;
      }
      // One condition that does not fit drops the whole transition, because without it the
      // transition would fire more freely than its author wrote. The flag carries that out of the
      // inner loop, where a continue would only move on to the next condition.
      bool ok = true;
      if (t.contains("conditions") && t["conditions"].is_array()) {
        for (auto& c : t["conditions"]) {
          AnimatorCondition cond;
          std::string pname = c.is_object() ? c.value("parameter", std::string()) : std::string();
          cond.parameter = ctl->FindParameter(pname);
          std::string mode = c.is_object() ? c.value("mode", std::string("if")) : std::string("if");
          // The order of these tests matters: the parameter index must be known to be valid and
          // the mode parsed before ModeFits reads both.
          if (cond.parameter < 0 || !ParseMode(mode, cond.mode) ||
              !ModeFits(cond.mode, ctl->parameters[size_t(cond.parameter)].type)) {
            bad(Str(where, " (", from, " -> ", to, "): condition on '", pname, "' with mode '", mode,
                    "' does not fit a parameter; transition skipped"));
            ok = false;
            break;
          }
          // A missing threshold stays 0, so "greater" without one means above zero.
          if (c.contains("threshold") && c["threshold"].is_number()) cond.threshold = c["threshold"].get<float>();
          tr.conditions.push_back(cond);
        }
      }
      if (!ok) continue;
      if (t.contains("exitTime") && t["exitTime"].is_number()) {
        tr.hasExitTime = true;
        // Negative exit times are raised to 0, but there is no upper limit: 2.5 is kept and means
        // two and a half clip lengths.
        tr.exitTime = std::max(0.0f, t["exitTime"].get<float>());
      }
      // This has to follow the reading of "exitTime", since an exit time alone is enough to keep a
      // transition that has no conditions.
      if (tr.conditions.empty() && !tr.hasExitTime) {
        bad(Str(where, " (", from, " -> ", to, ") has neither conditions nor an exit time; skipped"));
        continue;
      }
      if (t.contains("duration") && t["duration"].is_number()) tr.duration = std::max(0.0f, t["duration"].get<float>());
      tr.canTransitionToSelf = t.value("canTransitionToSelf", false);
      (tr.from < 0 ? fromAny : fromStates).push_back(std::move(tr));
    }
  }
  ctl->transitions = std::move(fromAny);
  ctl->transitions.insert(ctl->transitions.end(), fromStates.begin(), fromStates.end());
  return ctl;
}

namespace {
// The variable exists only for its initializer, which registers the loader as a side effect;
// nothing reads its value.
[[maybe_unused]] const bool kControllerLoader = [] {
  Resources::RegisterLoader(std::type_index(typeid(AnimatorController)), {".controller"},
                            [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
                              Json j;
                              // A file that cannot be read as JSON yields a controller without
                              // states rather than null, the same shape FromJson returns for JSON
                              // that is not an object.
                              if (!ReadJsonFile(file.string(), j)) {
                                Log::Warning(Str("AnimatorController '", path, "': not valid JSON; no states"));
                                return std::make_unique<AnimatorController>();
                              }
                              return AnimatorController::FromJson(j, path);
                            });
  return true;
}();
}  // namespace

}  // namespace sc
