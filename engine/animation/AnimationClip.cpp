/*
 * Turns clip JSON into sorted curves and timed events, and samples those curves during playback.
 * The loader registered at the end parses a ".clip" file and hands the result to FromJson, which
 * logs and drops entries it can't use and keeps the rest. Evaluate relies on what FromJson sets
 * up: at least one key per curve, in time order. A clip holds no playback position; the caller
 * passes the time and may keep a hint between calls.
 */
#include "engine/animation/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/JsonReader.h"
#include "engine/data/Resources.h"

namespace sc {

// Picks the segment that holds the time and mixes its two keys component by component. With keys
// at 0, 1 and 3 s, time 2 falls in the segment from 1 to 3, so u = (2 - 1) / (3 - 1) = 0.5.
Vec3 AnimationCurve::Evaluate(float time, int* hint) const {
  const int n = int(keys.size());
  if (n == 0) return Vec3(0);
  if (n == 1 || time <= keys[0].time) return keys[0].value;
  // Past this line there are at least two keys and the time lies strictly between the first and
  // the last, so a segment to hold it exists.
  if (time >= keys[size_t(n - 1)].time) return keys[size_t(n - 1)].value;
  // Find i with keys[i].time <= time < keys[i + 1].time; try the last segment first.
  int i = hint ? std::clamp(*hint, 0, n - 2) : 0;
  // The hint is only a guess and is checked here, so one left over from a later time or a previous
  // pass costs a search, not a wrong value.
  if (!(keys[size_t(i)].time <= time && time < keys[size_t(i + 1)].time)) {
    if (i + 2 < n && keys[size_t(i + 1)].time <= time && time < keys[size_t(i + 2)].time) {
      ++i;
    } else {
      // The first key later than the time ends the segment. Where keys share a time, this lands on
      // the last of them: times 0, 1, 1, 2 at time 1 give i = 2.
      auto it = std::upper_bound(keys.begin(), keys.end(), time, [](float t, const AnimationKey& k) { return t < k.time; });
      i = int(it - keys.begin()) - 1;
    }
  }
  if (hint) *hint = i;
  const AnimationKey& a = keys[size_t(i)];
  const AnimationKey& b = keys[size_t(i + 1)];
  // Holds the earlier key for the whole segment; the last key's value comes from the early return
  // above.
  if (constant) return a.value;
  float span = b.time - a.time;
  float u = span > 0 ? (time - a.time) / span : 1.0f;
  return glm::mix(a.value, b.value, u);
}

namespace {

// On failure `out` may be partly written, so callers must drop it.
bool ReadVec3(const Json& j, Vec3& out) {
  if (!j.is_array() || j.size() != 3) return false;
  for (int i = 0; i < 3; ++i) {
    if (!j[size_t(i)].is_number()) return false;
    out[i] = j[size_t(i)].get<float>();
  }
  return true;
}

bool ReadKey(const Json& k, AnimationKey& out) {
  if (k.is_array() && k.size() == 4) {
    for (auto& v : k)
      if (!v.is_number()) return false;
    out.time = k[0].get<float>();
    out.value = Vec3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>());
  } else if (k.is_object() && k.contains("time") && k["time"].is_number() && k.contains("value")) {
    out.time = k["time"].get<float>();
    if (!ReadVec3(k["value"], out.value)) return false;
  } else {
    return false;
  }
  // A number that is valid JSON can still be too large for a float. Non-finite times would upset
  // the sort and the search, and non-finite values would reach the transforms.
  return std::isfinite(out.time) && out.time >= 0 && std::isfinite(out.value.x) && std::isfinite(out.value.y) &&
         std::isfinite(out.value.z);
}

}  // namespace

// Bad entries are skipped one at a time, so a mistake in one curve or key doesn't cost the others.
// `source` is used only in the messages.
std::unique_ptr<AnimationClip> AnimationClip::FromJson(const Json& j, const std::string& source) {
  auto clip = std::make_unique<AnimationClip>();
  if (!j.is_object()) {
    Log::Warning(Str("AnimationClip '", source, "': not a JSON object; empty clip"));
    return clip;
  }
  auto bad = [&](const std::string& what) { Log::Warning(Str("AnimationClip '", source, "': ", what)); };
  if (j.contains("loop")) {
    if (j["loop"].is_boolean()) clip->loop = j["loop"].get<bool>();
    else bad("\"loop\" expects true or false");
  }
  // Latest time among the kept keys and events; it becomes the length when the file gives none.
  float lastTime = 0;
  if (j.contains("curves")) {
    if (!j["curves"].is_array()) bad("\"curves\" expects a list");
    else {
      for (size_t ci = 0; ci < j["curves"].size(); ++ci) {
        const Json& c = j["curves"][ci];
        std::string where = Str("curve ", ci);
        if (!c.is_object()) {
          bad(where + " is not an object; skipped");
          continue;
        }
        AnimationCurve curve;
        if (c.contains("path")) {
          if (!c["path"].is_string()) {
            bad(where + ": \"path\" expects a string; skipped");
            continue;
          }
          curve.path = c["path"].get<std::string>();
        }
        std::string prop = c.value("property", std::string());
        if (prop == "position") curve.property = CurveProperty::Position;
        else if (prop == "rotation") curve.property = CurveProperty::Rotation;
        else if (prop == "scale") curve.property = CurveProperty::Scale;
        else {
          bad(Str(where, ": unknown property '", prop, "' (position, rotation or scale); skipped"));
          continue;
        }
        std::string interp = c.value("interpolation", std::string("linear"));
        if (interp == "constant") curve.constant = true;
        else if (interp != "linear") bad(Str(where, ": unknown interpolation '", interp, "'; using linear"));
        if (c.contains("keys") && c["keys"].is_array()) {
          for (size_t ki = 0; ki < c["keys"].size(); ++ki) {
            AnimationKey k;
            if (ReadKey(c["keys"][ki], k)) curve.keys.push_back(k);
            else bad(Str(where, ": key ", ki, " expects [time, x, y, z] with time >= 0; skipped"));
          }
        }
        // Evaluate's callers can count on a curve in the clip having a key, and back() below needs
        // one too.
        if (curve.keys.empty()) {
          bad(where + " has no keys; skipped");
          continue;
        }
        // Stable, so keys sharing a time stay in file order. Two such keys in mid-curve make a
        // jump: the value runs up to the first and continues from the second.
        std::stable_sort(curve.keys.begin(), curve.keys.end(), [](auto& a, auto& b) { return a.time < b.time; });
        lastTime = std::max(lastTime, curve.keys.back().time);
        clip->curves.push_back(std::move(curve));
      }
    }
  }
  if (j.contains("events")) {
    if (!j["events"].is_array()) bad("\"events\" expects a list");
    else {
      for (size_t ei = 0; ei < j["events"].size(); ++ei) {
        const Json& e = j["events"][ei];
        if (!e.is_object() || !e.contains("time") || !e["time"].is_number() || !e.contains("function") ||
            !e["function"].is_string() || e["function"].get<std::string>().empty()) {
          bad(Str("event ", ei, " expects \"time\" and \"function\"; skipped"));
          continue;
        }
        AnimationEvent ev;
        ev.time = e["time"].get<float>();
        if (!std::isfinite(ev.time) || ev.time < 0) {
          bad(Str("event ", ei, " has a negative time; skipped"));
          continue;
        }
        ev.function = e["function"].get<std::string>();
        // The first well-typed argument wins, in the order float, int, string. A float of 2.7 is
        // also readable as the int 2, and an int of 3 as 3.0; with none of them the argument keeps
        // its default.
        if (e.contains("float") && e["float"].is_number()) {
          ev.arg = MessageArg(e["float"].get<float>());
          ev.arg.i = int(ev.arg.f);
        } else if (e.contains("int") && e["int"].is_number_integer()) {
          ev.arg = MessageArg(e["int"].get<int>());
          ev.arg.f = float(ev.arg.i);
        } else if (e.contains("string") && e["string"].is_string()) {
          ev.arg = MessageArg(e["string"].get<std::string>());
        }
        lastTime = std::max(lastTime, ev.time);
        clip->events.push_back(std::move(ev));
      }
      // Stable, so events at the same time keep their file order.
      std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
  }
  clip->length = lastTime;
  // A given length replaces the computed one and may be shorter than the last key or longer, which
  // leaves a held pose at the end.
  if (j.contains("length")) {
    if (j["length"].is_number() && j["length"].get<float>() >= 0 && std::isfinite(j["length"].get<float>())) {
      clip->length = j["length"].get<float>();
    } else {
      bad("\"length\" expects a number >= 0; using the last key");
    }
  }
  // Events past the end would never fire; keep them at the end.
  for (auto& ev : clip->events) {
    // With length 1, an event at 1.2 moves to 1. The list stays sorted, since the events moved are
    // its tail and end up with equal times.
    if (ev.time > clip->length) {
      bad(Str("event '", ev.function, "' at ", ev.time, " s is past the end; moved to ", clip->length, " s"));
      ev.time = clip->length;
    }
  }
  return clip;
}

namespace {
// ".clip" keeps clips apart from templates (".json") under the same folder and name scheme.
[[maybe_unused]] const bool kClipLoader = [] {
  // Runs during static initialisation; the constant exists only to trigger the registration.
  Resources::RegisterLoader(std::type_index(typeid(AnimationClip)), {".clip"},
                            [](const std::filesystem::path& file, const std::string& path) -> std::unique_ptr<Object> {
                              Json j;
                              if (!ReadJsonFile(file.string(), j)) {
                                Log::Warning(Str("AnimationClip '", path, "': not valid JSON; empty clip"));
                                // An empty clip rather than null, the same outcome FromJson gives
                                // for JSON that isn't an object.
                                return std::make_unique<AnimationClip>();
                              }
                              return AnimationClip::FromJson(j, path);
                            });
  return true;
}();
}  // namespace

}  // namespace sc
