#pragma once
// Localisation: one text catalogue per language code (content/I18n/<CODE>.json, optionally
// completed by I18nBase/<CODE>.json), lookups by key in the stored language, translated labels
// and cycling through the languages. A missing text answers its key.
#include <map>
#include <string>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/ui/Text.h"
#include "services/BaseManager.h"

namespace Oxvale::Brisklib {

class I18nElement;

class I18nResourcesManager : public BaseManager {
  SC_OBJECT(I18nResourcesManager)
 public:
  // Language code -> (text key -> text).
  std::map<std::string, std::map<std::string, std::string>> i18ns;

  void Awake() override;
  // Reads the catalogues again (at creation; tests after changing content).
  void LoadCatalogues();
  const std::map<std::string, std::string>* GetStrings(const std::string& lang) const;
  std::string GetString(const std::string& key, const std::string& lang) const;
  sc::Sprite* GetSprite(const std::string& lang) const;
  // Codes in catalogue order.
  const std::vector<std::string>& codes() const { return _codes; }

 private:
  std::vector<std::string> _codes;
  bool _loaded = false;
};

class I18nManager : public BaseManager {
  SC_OBJECT(I18nManager)
 public:
  sc::Ref<I18nResourcesManager> i18NResourcesManager;
  sc::Event<> onChange;

  void Awake() override;

  std::string GetString(const std::string& key) const;
  std::string GetLanguage() const;
  void SetLanguage(const std::string& lang);
  void NextLanguages();
  sc::Sprite* GetCurrentStrite() const;
  void AddElement(I18nElement* i18n);
  void DelElement(I18nElement* i18n);

  // The catalogue code of a system language name ("French" -> "FR"); "EN" when unknown.
  static std::string LanguageCode(const std::string& systemLanguage);
  size_t elementCount() const { return _elements.size(); }

 private:
  std::vector<sc::Ref<I18nElement>> _elements;
};

class I18nElement : public BaseManager {
  SC_OBJECT(I18nElement)
 public:
  std::string _key;
  bool usingTMPro = false;
  sc::Ref<sc::ui::Text> _text;

  void Awake() override;
  void UpdateText();
  void OnDestroyNotQuitting() override;
};

}  // namespace Oxvale::Brisklib
