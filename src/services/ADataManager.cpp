/*
 * Passes typed reads and writes on to the preference store, building the storage key through
 * GetKey on the way. Bools go through the int calls and JSON through the string calls, so they
 * share the same keys: one logical key should hold one type.
 */
#include "services/ADataManager.h"

#include "engine/prefs/PlayerPrefs.h"

namespace Oxvale::Brisklib {

// Changing the prefix or the version does not move old values; they stay in the store under their
// old keys and read as absent.
std::string ADataManager::GetKey(const std::string& key) { return _prefix + key + std::to_string(_version); }

bool ADataManager::HasKey(const std::string& key) { return sc::PlayerPrefs::HasKey(GetKey(key)); }
void ADataManager::DeleteKey(const std::string& key) { sc::PlayerPrefs::DeleteKey(GetKey(key)); }

void ADataManager::DeleteAll(bool forceDeletion) {
  // This also removes keys written straight to PlayerPrefs, such as the card levels and
  // "percentGo".
  if (forceDeletion) sc::PlayerPrefs::DeleteAll();
}

void ADataManager::ForceSave() { sc::PlayerPrefs::Save(); }

int ADataManager::GetInt(const std::string& key, int defaultValue) { return sc::PlayerPrefs::GetInt(GetKey(key), defaultValue); }
void ADataManager::SetInt(const std::string& key, int value) { sc::PlayerPrefs::SetInt(GetKey(key), value); }

// Any stored number other than 1 reads as false, 2 included.
bool ADataManager::GetBool(const std::string& key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) == 1; }
void ADataManager::SetBool(const std::string& key, bool value) { SetInt(key, value ? 1 : 0); }

float ADataManager::GetFloat(const std::string& key, float defaultValue) { return sc::PlayerPrefs::GetFloat(GetKey(key), defaultValue); }
void ADataManager::SetFloat(const std::string& key, float value) { sc::PlayerPrefs::SetFloat(GetKey(key), value); }

std::string ADataManager::GetString(const std::string& key, const std::string& value) {
  return sc::PlayerPrefs::GetString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) { sc::PlayerPrefs::SetString(GetKey(key), value); }

std::optional<sc::Json> ADataManager::ParseJson(const std::string& key, const std::string& text) {
  try {
    return sc::Json::parse(text);
  } catch (const std::exception&) {
    sc::Log::Warning(sc::Str("[Brisklib] ADataManager : stored value of ", GetKey(key), " is not valid JSON; using the default"));
    // The empty result lets ParseOr go on to its fallback text instead of failing the read.
    return std::nullopt;
  }
}

}  // namespace Oxvale::Brisklib
