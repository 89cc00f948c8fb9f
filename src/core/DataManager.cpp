/*
 * Translates progress calls into reads and writes of ADataManager under fixed string keys.
 * Numbered or named entries get a key of their own by appending the index or spell to a prefix, so
 * character 3 is kept under "Chara3". Getters supply the default for a key that was never written.
 * Awake publishes the object as DATAMANAGER, through which Game reads and advances the level.
 */
#include "core/DataManager.h"

#include <algorithm>

#include "services/ADataManager.h"

namespace Oxvale {

using Brisklib::ADataManager;

SC_REGISTER(DataManager, KXBehaviour) {}

void DataManager::Awake() {
  KXBehaviour::Awake();
  DATAMANAGER = sc::Ref<DataManager>(this);
  // Character 0 is always unlocked.
  ADataManager::SetBool(Chara + "0", true);
}

int DataManager::GetLevel() const { return ADataManager::GetInt(LEVEL, DEFAULT_LEVEL); }

// With nothing saved this stores and returns 2, because GetLevel starts at 1. There is no upper
// limit here.
int DataManager::NextLevel() {
  int l = GetLevel() + 1;
  ADataManager::SetInt(LEVEL, l);
  return l;
}

int DataManager::PrevLevel() {
  // Level 3 becomes 2, but level 1 stays 1, since max(1, 0) is 1.
  int l = std::max(DEFAULT_LEVEL, GetLevel() - 1);
  ADataManager::SetInt(LEVEL, l);
  return l;
}

std::string DataManager::GetPseudo() const { return ADataManager::GetString(PSEUDO, "Player"); }
void DataManager::SetPseudo(const std::string& pseudo) { ADataManager::SetString(PSEUDO, pseudo); }
// -1 tells "nothing stored" apart from character number 0.
int DataManager::GetNumCharacter() const { return ADataManager::GetInt(NUMCHARACTER, -1); }
void DataManager::SetNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER, num); }
void DataManager::UnlockNumCharacter(int num) { ADataManager::SetInt(NUMCHARACTER + std::to_string(num), 1); }

bool DataManager::IsUnlockNumCharacter(int num) {
  // This query also writes: entry 0 is stored as unlocked before the read, so asking about 0 gives
  // true even on a fresh save.
  UnlockNumCharacter(0);
  return ADataManager::GetInt(NUMCHARACTER + std::to_string(num), 0) == 1;
}

// These flags are separate from the NUMCHARACTER ones above; unlocking a number in one set leaves
// the other unchanged.
void DataManager::SetCharaUnlock(int i) { ADataManager::SetBool(Chara + std::to_string(i), true); }
bool DataManager::IsCharaUnlock(int i) const { return ADataManager::GetBool(Chara + std::to_string(i), false); }
void DataManager::SetCharaID(int i) { ADataManager::SetInt(CharaID, i); }
int DataManager::GetCurrentCharaID() const { return ADataManager::GetInt(CharaID, 0); }
void DataManager::SetDifficulty(int i) { ADataManager::SetInt(Difficulty, i); }
int DataManager::GetCurrentDifficulty() const { return ADataManager::GetInt(Difficulty, 0); }
void DataManager::SetSpellCombo(const std::string& spell, const std::string& combo) { ADataManager::SetString(SPELL_COMBO + spell, combo); }
std::string DataManager::GetSpellCombo(const std::string& spell) const { return ADataManager::GetString(SPELL_COMBO + spell, ""); }
// The key is passed on without a prefix, so it shares one namespace with the entries above:
// writing "LEVEL" here changes the player's level.
void DataManager::SetWhateverInt(const std::string& key, int value) { ADataManager::SetInt(key, value); }
int DataManager::GetWhateverInt(const std::string& key) const { return ADataManager::GetInt(key, 0); }
void DataManager::SetWhateverBool(const std::string& key, bool value) { ADataManager::SetBool(key, value); }
bool DataManager::GetWhateverBool(const std::string& key) const { return ADataManager::GetBool(key, false); }

}  // namespace Oxvale
