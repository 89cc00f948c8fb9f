/*
 * Assigns the player to an A/B sample and answers questions about it. The first GetPlayerSample
 * draws a sample if the store holds none, reads it back and keeps it in _sample, from which later
 * calls answer. Names are compared in their full form, version included, so raising ABVersion
 * makes a sample stored under the old version match no current name.
 */
#include "services/ABTestingManager.h"

#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(ABTestingManager, BaseManager) {}

namespace {
std::string Trim(const std::string& s) {
  const char* ws = " \t\r\n\f\v";
  const size_t b = s.find_first_not_of(ws);
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}
}  // namespace

const KXConfig* ABTestingManager::config() const {
  KXManager* m = kxManager();
  return m ? m->kxConfig.get() : nullptr;
}

void ABTestingManager::Awake() {
  if (KXManager* m = kxManager()) m->abTestingManager = sc::Ref<ABTestingManager>(this);
  else sc::Log::Warning("[Brisklib] ABTestingManager : no facade to register with");
}

void ABTestingManager::Start() {
  const KXConfig* c = config();
  if (c && c->ABDebugLog) sc::Log::Info("[AB Testing] : " + GetPlayerSample());
}

// With version 2, " hardmode " becomes "2-hardmode"; allVersion leaves out the version and only
// trims. Without a configuration the version counts as 1.
std::string ABTestingManager::ConvertSample(const std::string& sample, bool allVersion) const {
  if (allVersion) return Trim(sample);
  const KXConfig* c = config();
  const unsigned int version = c ? c->ABVersion : 1;
  return std::to_string(version) + "-" + Trim(sample);
}

std::vector<std::string> ABTestingManager::GetABSamples() const {
  std::vector<std::string> out;
  const KXConfig* c = config();
  if (!c || c->ABSamples.empty()) return out;
  // Control goes first and has the same share as each configured sample. With no configured
  // samples the list stays empty, control included.
  out.push_back(ConvertSample(CONTROL));
  for (const std::string& s : c->ABSamples) out.push_back(ConvertSample(s));
  return out;
}

float ABTestingManager::GetABPercent() const {
  const size_t n = GetABSamples().size();
  return n == 0 ? 0.0f : 1.0f / float(n);
}

void ABTestingManager::GenerateSample() { GenerateSample(sc::Random::value()); }

void ABTestingManager::GenerateSample(float r) {
  if (IsSample()) return;
  const std::vector<std::string> samples = GetABSamples();
  const float p = GetABPercent();
  for (size_t i = 0; i < samples.size(); ++i) {
    // Splits [0, 1) into equal slices: with three samples p is about 0.333, and a draw of 0.5
    // passes the first bound and falls under the second, 0.667, so the second sample is taken.
    if (r < p * float(i + 1)) {
      SetSample(samples[i]);
      return;
    }
  }
  // With no samples the empty text is stored as well. The key then exists, so samples configured
  // later do not trigger a draw for this player.
  SetSample(std::string());
}

std::string ABTestingManager::GetPlayerSample() {
  if (_sample) return *_sample;
  GenerateSample();
  _sample = GetSample();
  const KXConfig* c = config();
  // A forced sample is a development aid: it lasts for this run and is never stored.
  if (KXManager::IsTestBuild() && c && !c->ABForcedSample.empty()) _sample = ConvertSample(c->ABForcedSample);
  return *_sample;
}

bool ABTestingManager::IsPlayerSample(const std::string& name) {
  auto it = _results.find(name);
  if (it != _results.end()) return it->second;
  const bool answer = GetPlayerSample() == ConvertSample(name);
  // Answers are kept per name for the life of this object; SetSample changes the store but not
  // these answers or _sample.
  _results[name] = answer;
  return answer;
}

bool ABTestingManager::IsPlayerSampleContains(const std::string& name) {
  const std::string s = GetPlayerSample();
  const KXConfig* c = config();
  const std::string prefix = std::to_string(c ? c->ABVersion : 1) + "-";
  // The rfind from position 0 is a starts-with test, so only samples of the current version can
  // match; "hard" then matches "1-hardmode".
  return s.rfind(prefix, 0) == 0 && s.find(name) != std::string::npos;
}

void ABTestingManager::SetSample(const std::optional<std::string>& sample) {
  if (sample) ADataManager::SetString(KXDataManager::AB_PLAYER_SAMPLE, *sample);
  else if (IsSample()) ADataManager::DeleteKey(KXDataManager::AB_PLAYER_SAMPLE);
}

std::string ABTestingManager::GetSample() const { return ADataManager::GetString(KXDataManager::AB_PLAYER_SAMPLE, ""); }

bool ABTestingManager::IsSample() const { return ADataManager::HasKey(KXDataManager::AB_PLAYER_SAMPLE); }

}  // namespace Oxvale::Brisklib
