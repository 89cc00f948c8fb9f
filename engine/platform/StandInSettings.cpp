/*
 * Turns a JSON object into a StandInSettings, starting from the defaults and replacing only the
 * fields that pass their check. Load finds and reads the file and hands the object to FromJson,
 * which goes through it section by section with a Reader. The Reader writes into the settings only
 * when a value has the right type and range, and logs a warning otherwise. A refused value is
 * reported through the log alone, so the caller sees no sign of it in the result.
 */
#include "engine/platform/StandInSettings.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace sc {

namespace {

// Holds the source name by reference, so a Reader must not outlive the string it was built from.
struct Reader {
  const std::string& source;
  void Bad(const std::string& path, const std::string& want) const {
    Log::Warning(Str("[StandIns] ", source, ": ", path, " must be ", want, "; the default is used"));
  }
  void Number(const Json& o, const std::string& section, const char* key, double& out, double lo, double hi) const {
    // An absent key is no error: out keeps the default it came in with and nothing is logged.
    if (!o.contains(key)) return;
    const Json& v = o[key];
    std::string path = section + "." + key;
    // The type test comes first because reading a string or an object as a double would throw.
    // Both bounds are inclusive: with [0, 1] a rate of 1 is taken and 1.5 is refused.
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < lo || v.get<double>() > hi) {
      Bad(path, Str("a number in [", lo, ", ", hi, "]"));
      return;
    }
    out = v.get<double>();
  }
  void Bool(const Json& o, const std::string& section, const char* key, bool& out) const {
    if (!o.contains(key)) return;
    if (!o[key].is_boolean()) return Bad(section + "." + key, "true or false");
    out = o[key].get<bool>();
  }
  void String(const Json& o, const std::string& section, const char* key, std::string& out) const {
    if (!o.contains(key)) return;
    if (!o[key].is_string()) return Bad(section + "." + key, "a string");
    out = o[key].get<std::string>();
  }
  // Gives a null pointer both for an absent section and for one of the wrong type, so the caller
  // skips it and its defaults stay. The pointer leads into j and is valid only while j is.
  const Json* Section(const Json& j, const char* key) const {
    if (!j.contains(key)) return nullptr;
    if (!j[key].is_object()) {
      Bad(key, "an object");
      return nullptr;
    }
    return &j[key];
  }
};

// Longest delay or length accepted, in seconds: one hour.
constexpr double kLong = 3600;

}  // namespace

StandInSettings StandInSettings::FromJson(const Json& j, const std::string& source) {
  StandInSettings s;
  Reader r{source};
  if (!j.is_object()) {
    Log::Warning(Str("[StandIns] ", source, " is not a JSON object; defaults are used"));
    return s;
  }
  if (const Json* a = r.Section(j, "application")) {
    r.String(*a, "application", "identifier", s.application.identifier);
    r.String(*a, "application", "version", s.application.version);
    r.String(*a, "application", "installer", s.application.installer);
    // Checked on a copy, so that a refused address leaves the default in place. With no key in the
    // file the copy is the default itself, which passes the test.
    std::string store = s.application.storePageUrl;
    r.String(*a, "application", "storePageUrl", store);
    if (store.rfind("https://", 0) == 0 || store.rfind("http://", 0) == 0)
      s.application.storePageUrl = store;
    else
      r.Bad("application.storePageUrl", "an http or https address");
    std::string reach = s.application.reachability;
    r.String(*a, "application", "reachability", reach);
    if (reach == "none" || reach == "carrier" || reach == "wifi")
      s.application.reachability = reach;
    else
      r.Bad("application.reachability", "\"none\", \"carrier\" or \"wifi\"");
  }
  if (const Json* a = r.Section(j, "ads")) {
    auto& d = s.ads;
    r.Number(*a, "ads", "initDelay", d.initDelay, 0, kLong);
    r.Number(*a, "ads", "loadDelay", d.loadDelay, 0, kLong);
    r.Number(*a, "ads", "fillRate", d.fillRate, 0, 1);
    r.Number(*a, "ads", "displayFailureRate", d.displayFailureRate, 0, 1);
    r.Number(*a, "ads", "interstitialLength", d.interstitialLength, 0, kLong);
    r.Number(*a, "ads", "rewardedLength", d.rewardedLength, 0, kLong);
    r.Number(*a, "ads", "bannerRefresh", d.bannerRefresh, 1, kLong);
    // Both ends are read into copies and stored together, since each can be in range while the
    // pair is reversed. A file with only revenueMin = 0.01 is compared with the default maximum
    // 0.003, so both defaults stay.
    double lo = d.revenueMin, hi = d.revenueMax;
    r.Number(*a, "ads", "revenueMin", lo, 0, 1000);
    r.Number(*a, "ads", "revenueMax", hi, 0, 1000);
    if (lo <= hi) {
      d.revenueMin = lo;
      d.revenueMax = hi;
    } else {
      r.Bad("ads.revenueMin", "at most ads.revenueMax");
    }
    r.Bool(*a, "ads", "autoClose", d.autoClose);
    r.String(*a, "ads", "countryCode", d.countryCode);
    r.Bool(*a, "ads", "consentRegion", d.consentRegion);
    if (a->contains("networks")) {
      const Json& n = (*a)["networks"];
      std::vector<std::string> names;
      // The list is taken whole or not at all: one empty or non-string entry refuses it, and so
      // does an empty list.
      bool ok = n.is_array() && !n.empty();
      if (ok)
        for (auto& e : n) {
          if (!e.is_string() || e.get<std::string>().empty()) ok = false;
          else names.push_back(e.get<std::string>());
        }
      if (ok) d.networks = names;
      else r.Bad("ads.networks", "a non-empty list of names");
    }
  }
  if (const Json* b = r.Section(j, "bidding")) {
    auto& d = s.bidding;
    r.Number(*b, "bidding", "delay", d.delay, 0, kLong);
    r.Number(*b, "bidding", "fillRate", d.fillRate, 0, 1);
    double lo = d.priceMin, hi = d.priceMax;
    r.Number(*b, "bidding", "priceMin", lo, 0, 10000);
    r.Number(*b, "bidding", "priceMax", hi, 0, 10000);
    if (lo <= hi) {
      d.priceMin = lo;
      d.priceMax = hi;
    } else {
      r.Bad("bidding.priceMin", "at most bidding.priceMax");
    }
  }
  if (const Json* t = r.Section(j, "attribution")) {
    auto& d = s.attribution;
    r.Number(*t, "attribution", "connectDelay", d.connectDelay, 0, kLong);
    r.Number(*t, "attribution", "deepLinkDelay", d.deepLinkDelay, 0, kLong);
    // An empty object is accepted and replaces the default entries; one value that is not a string
    // refuses the whole object.
    if (t->contains("deferredDeepLink")) {
      const Json& m = (*t)["deferredDeepLink"];
      bool ok = m.is_object();
      std::map<std::string, std::string> answer;
      if (ok)
        for (auto& [k, v] : m.items()) {
          if (!v.is_string()) ok = false;
          else answer[k] = v.get<std::string>();
        }
      if (ok) d.deferredDeepLink = answer;
      else r.Bad("attribution.deferredDeepLink", "an object of strings");
    }
  }
  if (const Json* so = r.Section(j, "social")) {
    r.Number(*so, "social", "initDelay", s.social.initDelay, 0, kLong);
    r.Bool(*so, "social", "initSucceeds", s.social.initSucceeds);
  }
  return s;
}

StandInSettings StandInSettings::Load() {
  // A missing file gives defaults without a warning, which is why it is tested apart from a file
  // that fails to load.
  if (!Resources::FindFile("Settings/StandIns", {".json"})) return {};
  const Json* j = Resources::LoadJson("Settings/StandIns");
  if (!j) {
    Log::Warning("[StandIns] Settings/StandIns.json cannot be read; defaults are used");
    return {};
  }
  return FromJson(*j, "Settings/StandIns.json");
}

}  // namespace sc
