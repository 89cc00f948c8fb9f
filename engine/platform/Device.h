#pragma once
// Device: facts about the machine and installation, as the session analytics record them.
// Identifiers are generated once and kept in <dataDir>/device.json, so they survive restarts.
// Everything is read at start (Configure) and cached; reading is free afterwards.
#include <cstdint>
#include <string>

namespace sc {

class Device {
 public:
  static const std::string& deviceUniqueIdentifier();  // 32 hex digits
  static const std::string& advertisingIdentifier();   // GUID text
  static const std::string& model();
  static const std::string& operatingSystem();         // name and version, e.g. "Linux 6.1.0 (Debian ...)"
  static int systemMemorySize();                       // megabytes
  static int processorCount();
  static int processorFrequency();                     // megahertz, 0 when unknown
  static const std::string& processorType();
  static const std::string& systemLanguage();          // English name, e.g. "French"; "Unknown"
  static const std::string& systemLanguageCode();      // ISO 639-1, e.g. "fr"; "" when unknown
  static const std::string& installerName();
  static const std::string& appIdentifier();
  static const std::string& appVersion();

  // Language name for a locale string such as "pt_BR.UTF-8" ("Unknown" for C/POSIX/empty).
  static std::string LanguageFromLocale(const std::string& locale);

  // Called by the platform system.
  static void Configure(const std::string& dataDir, const std::string& appId, const std::string& appVersion,
                        const std::string& installer);
};

}  // namespace sc
