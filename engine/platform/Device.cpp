/*
 * Collects facts about the machine, the installation and the user's language once, then serves
 * them from memory. Device::Configure loads or creates the two identifiers first, then reads
 * uname, the /etc, /sys and /proc files and the locale variables, falling back to another source
 * or a default where one is missing. Before it runs, the accessors return the defaults of the
 * shared state. They hand out references into that state, so a second Configure changes the text
 * behind references already held, and it must not overlap with readers on other threads.
 */
#include "engine/platform/Device.h"

#include <sys/utsname.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Guid.h"
#include "engine/platform/StandInSupport.h"

namespace sc {

namespace {
struct DeviceState {
  std::string id, adId, model, os, cpuType, language = "Unknown", languageCode, installer, appId, appVersion;
  // A memory or cpuMhz of 0 means unknown, while cpus is at least 1.
  int memory = 0, cpus = 1, cpuMhz = 0;
};
DeviceState& S() {
  static DeviceState s;
  return s;
}

std::string Trim(std::string s) {
  auto sp = [](unsigned char c) { return std::isspace(c); };
  while (!s.empty() && sp(s.back())) s.pop_back();
  size_t i = 0;
  while (i < s.size() && sp(s[i])) ++i;
  return s.substr(i);
}
// A file that cannot be opened gives an empty string, which the callers take as "not available".
std::string ReadFirstLine(const char* path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return Trim(line);
}
// Value of the first "key : value" line of a /proc style file.
std::string ProcValue(const char* path, const std::string& key) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    size_t c = line.find(':');
    // Keys are trimmed because /proc/cpuinfo pads them with tabs before the colon. Where a key
    // repeats for each processor, the first one wins.
    if (c != std::string::npos && Trim(line.substr(0, c)) == key) return Trim(line.substr(c + 1));
  }
  return "";
}

bool IsHex(const std::string& s, size_t n) {
  return s.size() == n && std::all_of(s.begin(), s.end(), [](char c) { return std::isxdigit((unsigned char)c); });
}
bool IsGuid(const std::string& s) {
  if (s.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Works both ways: a dash anywhere but at 8, 13, 18 and 23 fails, and so does anything else at
    // those places. The remaining characters must be hex digits.
    if (dash != (s[i] == '-') || (!dash && !std::isxdigit((unsigned char)s[i]))) return false;
  }
  return true;
}

// Checks each identifier on its own, so a missing or malformed one is replaced while a valid one
// is kept. With an empty dataDir nothing is read or written, and both are new at each call.
void LoadIdentifiers(const std::filesystem::path& dataDir) {
  auto& s = S();
  std::filesystem::path file = dataDir / "device.json";
  std::optional<Json> stored;
  if (!dataDir.empty()) stored = ReadDataFile(file, "Device");
  bool changed = false;
  // Emptied first, because empty is what marks an identifier as missing below; otherwise values
  // from an earlier Configure would stay.
  s.id.clear();
  s.adId.clear();
  if (stored) {
    const Json& j = *stored;
    if (j.contains("deviceId") && j["deviceId"].is_string() && IsHex(j["deviceId"].get<std::string>(), 32)) s.id = j["deviceId"];
    if (j.contains("advertisingId") && j["advertisingId"].is_string() && IsGuid(j["advertisingId"].get<std::string>()))
      s.adId = j["advertisingId"];
  }
  if (s.id.empty()) {
    s.id = Guid::NewHex32();
    changed = true;
  }
  if (s.adId.empty()) {
    s.adId = Guid::NewGuid();
    changed = true;
  }
  // The file is written only when something was generated, and always with both values, so the
  // kept identifier is not lost.
  if (changed && !dataDir.empty() && !WriteDataFile(file, {{"deviceId", s.id}, {"advertisingId", s.adId}}))
    Log::Warning(Str("[Device] cannot store the identifiers in ", file.string(), "; they will change at the next start"));
}

// Stops at the first character that is not a letter: "pt_BR.UTF-8" gives "pt", "C" gives "c" and
// an empty locale gives an empty code.
std::string LeadingLetters(const std::string& s) {
  std::string code;
  for (char c : s) {
    if (!std::isalpha((unsigned char)c)) break;
    code += char(std::tolower((unsigned char)c));
  }
  return code;
}
}  // namespace

std::string Device::LanguageFromLocale(const std::string& locale) {
  // Old and new codes for one language share a name, such as "iw" and "he", or "in" and "id".
  static const std::map<std::string, std::string> names{
      {"af", "Afrikaans"}, {"ar", "Arabic"}, {"eu", "Basque"}, {"be", "Belarusian"}, {"bg", "Bulgarian"},
      {"ca", "Catalan"}, {"zh", "Chinese"}, {"cs", "Czech"}, {"da", "Danish"}, {"nl", "Dutch"},
      {"en", "English"}, {"et", "Estonian"}, {"fo", "Faroese"}, {"fi", "Finnish"}, {"fr", "French"},
      {"de", "German"}, {"el", "Greek"}, {"he", "Hebrew"}, {"iw", "Hebrew"}, {"hi", "Hindi"},
      {"hu", "Hungarian"}, {"is", "Icelandic"}, {"id", "Indonesian"}, {"in", "Indonesian"}, {"it", "Italian"},
      {"ja", "Japanese"}, {"ko", "Korean"}, {"lv", "Latvian"}, {"lt", "Lithuanian"}, {"nb", "Norwegian"},
      {"nn", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"}, {"pt", "Portuguese"}, {"ro", "Romanian"},
      {"ru", "Russian"}, {"sh", "SerboCroatian"}, {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"bs", "SerboCroatian"},
      {"sk", "Slovak"}, {"sl", "Slovenian"}, {"es", "Spanish"}, {"sv", "Swedish"}, {"th", "Thai"},
      {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"vi", "Vietnamese"}};
  std::string code = LeadingLetters(locale);
  // The whole code has to match, so "fil" is not taken for "fi", and "posix" or "c" ends as
  // "Unknown".
  auto it = names.find(code);
  if (it == names.end()) return "Unknown";
  if (code == "zh") {
    // Script or region tells simplified from traditional.
    std::string rest = locale.substr(2);
    // Traditional is tested first, so "zh_Hant_CN" counts as traditional despite its region. With
    // no known script or region, as in plain "zh", the result stays "Chinese".
    if (rest.find("Hant") != std::string::npos || rest.find("TW") != std::string::npos || rest.find("HK") != std::string::npos)
      return "ChineseTraditional";
    if (rest.find("Hans") != std::string::npos || rest.find("CN") != std::string::npos || rest.find("SG") != std::string::npos)
      return "ChineseSimplified";
  }
  return it->second;
}

void Device::Configure(const std::string& dataDir, const std::string& appId, const std::string& appVersion,
                       const std::string& installer) {
  auto& s = S();
  s.appId = appId;
  s.appVersion = appVersion;
  s.installer = installer;
  LoadIdentifiers(dataDir);

  utsname u{};
  // These values stand if uname fails.
  std::string sys = "Linux", release, machine = "unknown";
  if (uname(&u) == 0) {
    sys = u.sysname;
    release = u.release;
    machine = u.machine;
  }
  std::string distro;
  {
    std::ifstream in("/etc/os-release");
    std::string line;
    // The 12 characters dropped are "PRETTY_NAME=" itself; the quotes that usually surround the
    // value go in the next step.
    while (std::getline(in, line))
      if (line.rfind("PRETTY_NAME=", 0) == 0) distro = line.substr(12);
  }
  distro.erase(std::remove(distro.begin(), distro.end(), '"'), distro.end());
  // Missing parts take their space or parentheses with them, so the shortest result is the bare
  // system name.
  s.os = sys + (release.empty() ? "" : " " + release) + (distro.empty() ? "" : " (" + distro + ")");

  std::string vendor = ReadFirstLine("/sys/devices/virtual/dmi/id/sys_vendor");
  std::string product = ReadFirstLine("/sys/devices/virtual/dmi/id/product_name");
  // The outer Trim removes the joining space when the vendor or the product is missing, and leaves
  // an empty string when both are.
  s.model = Trim(vendor + " " + product);
  if (s.model.empty()) s.model = "Desktop " + machine;

  std::string mem = ProcValue("/proc/meminfo", "MemTotal");  // "16318412 kB"
  // strtoll stops at the unit, and the division turns kB into whole megabytes: 16318412 / 1024
  // gives 15935. A missing entry parses as 0.
  s.memory = int(std::strtoll(mem.c_str(), nullptr, 10) / 1024);
  // hardware_concurrency may return 0 when the count is unknown.
  s.cpus = int(std::max(1u, std::thread::hardware_concurrency()));
  s.cpuType = ProcValue("/proc/cpuinfo", "model name");
  // Many ARM kernels have no "model name" line but do have "Hardware"; the architecture name is
  // the last resort.
  if (s.cpuType.empty()) s.cpuType = ProcValue("/proc/cpuinfo", "Hardware");
  if (s.cpuType.empty()) s.cpuType = machine;
  std::string khz = ReadFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  // The file holds kHz, so 3600000 becomes 3600. Without it the "cpu MHz" line is used, which is
  // already in MHz but has decimals, hence strtod; if that is missing too, the result is 0.
  if (!khz.empty()) s.cpuMhz = int(std::strtoll(khz.c_str(), nullptr, 10) / 1000);
  else s.cpuMhz = int(std::strtod(ProcValue("/proc/cpuinfo", "cpu MHz").c_str(), nullptr));

  // The first locale variable that is set decides, as the C library does for messages.
  std::string locale;
  // A variable that is set but empty is passed over, so LANG can still decide when LC_ALL is "".
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      locale = v;
      break;
    }
  s.language = LanguageFromLocale(locale);
  // The code is kept only for a language in the table, so name and code agree: "pt_BR.UTF-8" gives
  // "Portuguese" and "pt", while "C" gives "Unknown" and "".
  s.languageCode = s.language == "Unknown" ? "" : LeadingLetters(locale);
}

const std::string& Device::deviceUniqueIdentifier() { return S().id; }
const std::string& Device::advertisingIdentifier() { return S().adId; }
const std::string& Device::model() { return S().model; }
const std::string& Device::operatingSystem() { return S().os; }
int Device::systemMemorySize() { return S().memory; }
int Device::processorCount() { return S().cpus; }
int Device::processorFrequency() { return S().cpuMhz; }
const std::string& Device::processorType() { return S().cpuType; }
const std::string& Device::systemLanguage() { return S().language; }
const std::string& Device::systemLanguageCode() { return S().languageCode; }
const std::string& Device::installerName() { return S().installer; }
const std::string& Device::appIdentifier() { return S().appId; }
const std::string& Device::appVersion() { return S().appVersion; }

}  // namespace sc
