/*
 * Loads the text catalogues, picks the language and keeps the labels on screen translated. A label
 * asks I18nManager for its key; the manager adds the stored language code and passes the request
 * to I18nResourcesManager, which holds the merged catalogues. The language lives in the data
 * store, not in a member, so each lookup reads it afresh. Labels register with the manager after
 * their first translation, and NextLanguages refreshes those registered before it raises onChange.
 */
#include "services/I18nManager.h"

#include <algorithm>

#include "engine/data/JsonReader.h"
#include "engine/data/Resources.h"
#include "engine/platform/Device.h"
#include "services/ADataManager.h"
#include "services/KXDataManager.h"
#include "services/KXManager.h"

namespace Oxvale::Brisklib {

SC_REGISTER(I18nResourcesManager, BaseManager) {}
SC_REGISTER(I18nManager, BaseManager) { t.Field("i18NResourcesManager", &I18nManager::i18NResourcesManager); }
SC_REGISTER(I18nElement, BaseManager) {}

namespace {
// Reads a catalogue file; anything but string values is reported and skipped.
std::optional<std::map<std::string, std::string>> ReadCatalogue(const std::string& path) {
  // No loadable text gives nullopt, and LoadCatalogues leaves that language out. A file that loads
  // but is not a JSON object gives an empty map instead, so its language stays listed and a base
  // catalogue can still fill it.
  std::optional<std::string> text = sc::Resources::LoadText(path);
  if (!text) return std::nullopt;
  sc::Json j;
  if (!sc::ReadJson(*text, j) || !j.is_object()) {
    sc::Log::Error("[KXManager.i18nManager] " + path + " is not a JSON object of texts; catalogue skipped");
    return std::map<std::string, std::string>{};
  }
  std::map<std::string, std::string> out;
  for (auto it = j.begin(); it != j.end(); ++it) {
    if (it.value().is_string()) out[it.key()] = it.value().get<std::string>();
    else sc::Log::Warning("[KXManager.i18nManager] " + path + ": \"" + it.key() + "\" is not a text; skipped");
  }
  return out;
}
std::string StoredLanguage() { return ADataManager::GetString(KXDataManager::LANGUAGE, "EN"); }
}  // namespace

// ---- Catalogues ----

void I18nResourcesManager::Awake() { LoadCatalogues(); }

void I18nResourcesManager::LoadCatalogues() {
  // Both containers are emptied together, so a reload neither keeps texts of removed files nor
  // lists a code twice. The order in which files are listed becomes the order NextLanguages cycles
  // through.
  i18ns.clear();
  _codes.clear();
  for (const std::string& path : sc::Resources::List("I18n", {".json"})) {
    const std::string code = path.substr(path.rfind('/') + 1);
    auto cat = ReadCatalogue(path);
    if (!cat) continue;
    // Base catalogues are optional: look before loading, so a missing one is not a warning.
    const std::string basePath = "I18nBase/" + code;
    if (!sc::Resources::FindFile(basePath, {".json"})) {
      i18ns[code] = std::move(*cat);
      _codes.push_back(code);
      continue;
    }
    if (auto base = ReadCatalogue(basePath))
      for (auto& [k, v] : *base) cat->emplace(k, v);  // the I18n text wins
    i18ns[code] = std::move(*cat);
    _codes.push_back(code);
  }
  _loaded = true;
}

const std::map<std::string, std::string>* I18nResourcesManager::GetStrings(const std::string& lang) const {
  auto it = i18ns.find(lang);
  return it == i18ns.end() ? nullptr : &it->second;
}

std::string I18nResourcesManager::GetString(const std::string& key, const std::string& lang) const {
  const auto* cat = GetStrings(lang);
  if (!cat) return key;
  if (auto it = cat->find(key); it != cat->end()) return it->second;
  // An empty catalogue returns the key without logging, so a file already reported as unusable
  // does not add an error for every lookup.
  if (!cat->empty())
    sc::Log::Error("[KXManager.i18nManager] Couldn't find the " + StoredLanguage() + " translation for \"" + key + "\"");
  return key;
}

sc::Sprite* I18nResourcesManager::GetSprite(const std::string& lang) const {
  return sc::Resources::Load<sc::Sprite>("Sprites/I18n/" + lang);
}

// ---- Manager ----

std::string I18nManager::LanguageCode(const std::string& systemLanguage) {
  // Only letters are kept, in lower case, so spelling variants meet in one table entry:
  // "Serbo-Croatian" and "SerboCroatian" both become "serbocroatian" and give "SH".
  std::string n;
  for (char c : systemLanguage)
    if (std::isalpha(static_cast<unsigned char>(c))) n += char(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, std::string> table{
      {"afrikaans", "AF"}, {"arabic", "AR"}, {"bulgarian", "BG"}, {"czech", "CS"}, {"danish", "DA"}, {"german", "DE"},
      {"greek", "EL"}, {"english", "EN"}, {"hindi", "EN"}, {"spanish", "ES"}, {"basque", "ES"}, {"catalan", "ES"},
      {"estonian", "ET"}, {"finnish", "FI"}, {"faroese", "FO"}, {"french", "FR"}, {"hungarian", "HU"},
      {"indonesian", "IN"}, {"icelandic", "IS"}, {"italian", "IT"}, {"hebrew", "IW"}, {"japanese", "JA"},
      {"korean", "KO"}, {"lithuanian", "LT"}, {"latvian", "LV"}, {"dutch", "NL"}, {"norwegian", "NO"},
      {"polish", "PL"}, {"portuguese", "PT"}, {"romanian", "RO"}, {"russian", "RU"}, {"belarusian", "RU"},
      {"ukrainian", "RU"}, {"serbocroatian", "SH"}, {"slovak", "SK"}, {"slovenian", "SL"}, {"swedish", "SV"},
      {"thai", "TH"}, {"turkish", "TR"}, {"vietnamese", "VI"}, {"chinese", "ZH"}, {"chinesesimplified", "ZH"},
      {"chinesetraditional", "ZH"}, {"simplifiedchinese", "ZH"}, {"traditionalchinese", "ZH"}};
  auto it = table.find(n);
  return it == table.end() ? "EN" : it->second;
}

void I18nManager::Awake() {
  if (KXManager* m = kxManager()) m->i18nManager = sc::Ref<I18nManager>(this);
  else sc::Log::Warning("[Brisklib] I18nManager : no facade to register with");
  // The device language is used only while nothing is stored; a language chosen earlier therefore
  // survives the next start.
  if (!ADataManager::HasKey(KXDataManager::LANGUAGE)) SetLanguage(LanguageCode(sc::Device::systemLanguage()));
}

std::string I18nManager::GetString(const std::string& key) const {
  if (!i18NResourcesManager) return key;
  std::string s = i18NResourcesManager->GetString(key, StoredLanguage());
  // A text that is present but empty also falls back to its key, so an unfinished translation
  // shows up as the key rather than as a blank label.
  return s.empty() ? key : s;
}

// Answers "EN" when the stored code has no catalogue, without changing what is stored. GetString
// does not go through here: it looks up the stored code itself.
std::string I18nManager::GetLanguage() const {
  const std::string lang = StoredLanguage();
  return i18NResourcesManager && i18NResourcesManager->GetStrings(lang) ? lang : "EN";
}

void I18nManager::SetLanguage(const std::string& lang) { ADataManager::SetString(KXDataManager::LANGUAGE, lang); }

void I18nManager::NextLanguages() {
  if (!i18NResourcesManager || i18NResourcesManager->codes().empty()) return;
  const auto& codes = i18NResourcesManager->codes();
  // The stored code itself: one without a catalogue moves to the first code.
  auto it = std::find(codes.begin(), codes.end(), StoredLanguage());
  // With three codes, the last one (2) moves to 3 % 3 = 0 and wraps to the start; an unknown code
  // (-1) also lands on 0. The early return above keeps the modulo from dividing by zero.
  const int pos = it == codes.end() ? -1 : int(it - codes.begin());
  SetLanguage(codes[size_t(pos + 1) % codes.size()]);
  // A label may go away while refreshing another; walk a copy.
  auto elements = _elements;
  for (auto& e : elements)
    if (e) e->UpdateText();
  onChange.Raise();
}

sc::Sprite* I18nManager::GetCurrentStrite() const {
  return i18NResourcesManager ? i18NResourcesManager->GetSprite(GetLanguage()) : nullptr;
}

void I18nManager::AddElement(I18nElement* i18n) {
  if (i18n) _elements.push_back(sc::Ref<I18nElement>(i18n));
}

void I18nManager::DelElement(I18nElement* i18n) {
  // References whose label is already gone are dropped in the same pass.
  std::erase_if(_elements, [i18n](const sc::Ref<I18nElement>& e) { return !e || e.get() == i18n; });
}

// ---- Translated label ----

void I18nElement::Awake() {
  _text = sc::Ref<sc::ui::Text>(GetComponent<sc::ui::Text>());
  if (!_text) {
    sc::Log::Error("Text component not found for translation");
    return;
  }
  // The text set in the layout is the key. It has to be saved before UpdateText overwrites it, or
  // later language changes would look up a translation instead of the key.
  _key = _text->text;
  // A translation may be longer than the English it was laid out for: it shrinks to fit its
  // box (down to a little over half the size) rather than being cut.
  if (!_text->bestFit) {
    _text->bestFit = true;
    _text->maxSize = _text->fontSize;
    // A size of 40 may shrink to 22; a size of 14 would give 7.7, so the floor of 10 applies.
    _text->minSize = std::max(10.0f, _text->fontSize * 0.55f);
  }
  UpdateText();
  // Without a manager at this point the label keeps showing its key and is not registered, so
  // NextLanguages will not refresh it.
  if (KXManager* m = kxManager(); m && m->i18nManager) m->i18nManager->AddElement(this);
}

void I18nElement::UpdateText() {
  KXManager* m = kxManager();
  if (_text && m && m->i18nManager) _text->text = m->i18nManager->GetString(_key);
}

// Skipped when the application quits; at other times it takes the label off the manager's list so
// that no dead reference stays there.
void I18nElement::OnDestroyNotQuitting() {
  if (KXManager* m = kxManager(); m && m->i18nManager) m->i18nManager->DelElement(this);
}

}  // namespace Oxvale::Brisklib
