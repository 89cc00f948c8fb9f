// Stored values as a hand-edited or damaged save would hold them: the input is a list of
// records "<key byte><kind byte><value...>\n"; each value is stored under one of the real keys
// with the kind the record says, then every reader of those keys runs and the values are
// serialised the way the session record is.
#include <map>
#include <string>
#include <vector>

#include "core/DataManager.h"
#include "engine/core/World.h"
#include "engine/prefs/PlayerPrefs.h"
#include "fuzz/FuzzTarget.h"
#include "services/ABTestingManager.h"
#include "services/ADataManager.h"
#include "services/KXDataManager.h"

namespace {
using namespace Oxvale;
using namespace Oxvale::Brisklib;

const std::vector<std::string>& Keys() {
  static const std::vector<std::string> keys = {
      KXDataManager::AB_PLAYER_SAMPLE, KXDataManager::REDROCK_REVENUE, KXDataManager::LANGUAGE,
      KXDataManager::ADVERTISING_ID,   KXDataManager::TIMESTAMP,       KXDataManager::PLAYER_LAUNCH_COUNT,
      KXDataManager::VIBRATION,        DataManager::LEVEL,             DataManager::PSEUDO,
      DataManager::NUMCHARACTER,       "SPELL_COMBOduoSkill12",         "Coins"};
  return keys;
}
}  // namespace

SC_FUZZ_TARGET(stored) {
  sc::Engine& engine = sc::fuzz::SharedEngine();
  sc::PlayerPrefs::DeleteAll();
  const auto& keys = Keys();
  size_t i = 0;
  while (i + 2 <= size) {
    const std::string& key = keys[data[i] % keys.size()];
    const int kind = data[i + 1] % 3;
    size_t end = i + 2;
    while (end < size && data[end] != '\n') ++end;
    std::string value(reinterpret_cast<const char*>(data + i + 2), end - i - 2);
    const std::string stored = key == "Coins" ? key : ADataManager::GetKey(key);
    if (kind == 0) sc::PlayerPrefs::SetInt(stored, int(std::strtol(value.c_str(), nullptr, 10)));
    else if (kind == 1) sc::PlayerPrefs::SetFloat(stored, std::strtof(value.c_str(), nullptr));
    else sc::PlayerPrefs::SetString(stored, value);
    i = end + 1;
  }
  sc::World& w = engine.world();
  sc::GameObject* go = w.CreateGameObject("FuzzStored");
  auto* kx = go->AddComponent<KXDataManager>();
  auto* dm = go->AddComponent<DataManager>();
  auto* ab = go->AddComponent<ABTestingManager>();
  sc::Json record;
  record["sample"] = kx->GetPlayerSample();
  record["converted"] = ab->ConvertSample(kx->GetPlayerSample());
  record["language"] = kx->GetLanguage();
  record["advertising"] = kx->GetAdvertisingId();
  record["launches"] = kx->GetPlayerLaunchCount();
  record["away"] = kx->GetDiffTimestamp();
  if (auto rev = kx->GetRedRockRevenue()) record["revenue"] = *rev;
  record["pseudo"] = dm->GetPseudo();
  record["combo"] = dm->GetSpellCombo("duoSkill12");
  record["objects"] = ADataManager::GetObject<std::map<std::string, double>>(KXDataManager::REDROCK_REVENUE);
  record["ints"] = ADataManager::GetArray<int>(KXDataManager::LANGUAGE);
  record["texts"] = ADataManager::GetArray<std::string>(KXDataManager::AB_PLAYER_SAMPLE);
  (void)sc::JsonText(record);
  w.DestroyImmediate(go);
  return 0;
}
