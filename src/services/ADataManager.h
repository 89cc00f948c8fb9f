#pragma once
// ADataManager: typed access to the preference store under the library's key scheme: the
// storage key of a logical key is _prefix + key + _version ("LEVEL" -> "LEVEL1"). Bools are
// ints 1/0 (true exactly when 1); objects and arrays are JSON text. Damaged JSON reads as the
// given default text, with a log line; the stored value is left untouched.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"

namespace Oxvale::Brisklib {

class ADataManager {
 public:
  static inline int _version = 1;
  static inline std::string _prefix = "";

  static std::string GetKey(const std::string& key);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  // Wipes the whole preference store, only when forced.
  static void DeleteAll(bool forceDeletion = false);
  // Writes the preference store to disk now.
  static void ForceSave();

  static int GetInt(const std::string& key, int defaultValue = 0);
  static void SetInt(const std::string& key, int value);
  static bool GetBool(const std::string& key, bool defaultValue = false);
  static void SetBool(const std::string& key, bool value);
  static float GetFloat(const std::string& key, float defaultValue = 0);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& value = "");
  static void SetString(const std::string& key, const std::string& value);

  // JSON text of the stored value parsed into T; `value` is the text used when absent.
  template <class T>
  static T GetObject(const std::string& key, const std::string& value = "{}") {
    return ParseOr<T>(key, GetString(key, value), value);
  }
  template <class T>
  static void SetObject(const std::string& key, const T& value) {
    SetString(key, sc::JsonText(sc::Json(value)));
  }
  template <class T>
  static std::vector<T> GetArray(const std::string& key, const std::string& value = "[]") {
    return ParseOr<std::vector<T>>(key, GetString(key, value), value);
  }
  template <class T>
  static void SetArray(const std::string& key, const std::vector<T>& value) {
    SetString(key, sc::JsonText(sc::Json(value)));
  }

  // Parses JSON text; null when it is not valid JSON (logged with the key).
  static std::optional<sc::Json> ParseJson(const std::string& key, const std::string& text);

 private:
  template <class T>
  static T ParseOr(const std::string& key, const std::string& text, const std::string& fallback) {
    for (const std::string* t : {&text, &fallback}) {
      auto j = ParseJson(key, *t);
      if (!j) continue;
      try {
        if (j->is_null()) return T{};
        return j->get<T>();
      } catch (const std::exception& e) {
        sc::Log::Warning(sc::Str("[Brisklib] ADataManager : stored value of ", GetKey(key), " has the wrong shape: ", e.what()));
      }
    }
    return T{};
  }
};

}  // namespace Oxvale::Brisklib
