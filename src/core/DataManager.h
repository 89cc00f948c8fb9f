/*
 * Each accessor works directly on the store and the class keeps no copy of a value, so a change
 * made through one call is what the next read sees.
 */
#pragma once
// DataManager: the typed face of the player's saved progress (level, characters, difficulty,
// spell bindings), on the service library's store and its key mapping.
#include <string>

#include "core/KXBehaviour.h"

namespace Oxvale {

class DataManager : public KXBehaviour {
  SC_OBJECT(DataManager)
 public:
  // These strings locate existing saves, so changing one makes progress stored under the old key
  // read as its default. NUMCHARACTER serves both as a whole key and as a prefix.
  static inline const std::string LEVEL = "LEVEL";
  static inline const std::string PSEUDO = "PSEUDO";
  static inline const std::string NUMCHARACTER = "NUMCHARACTER";
  static inline const std::string Chara = "Chara";
  static inline const std::string CharaID = "CharaID";
  // Inside this class the name means this string and hides the enum of the same name, which needs
  // its namespace there.
  static inline const std::string Difficulty = "Difficulty";
  static inline const std::string SPELL_COMBO = "SPELL_COMBO";
  // Both the level of a player with no save and the floor PrevLevel stops at.
  static constexpr int DEFAULT_LEVEL = 1;

  void Awake() override;

  int GetLevel() const;
  int NextLevel();
  int PrevLevel();
  std::string GetPseudo() const;
  void SetPseudo(const std::string& pseudo);
  int GetNumCharacter() const;
  void SetNumCharacter(int num);
  void UnlockNumCharacter(int num);
  bool IsUnlockNumCharacter(int num);
  void SetCharaUnlock(int i);
  bool IsCharaUnlock(int i) const;
  void SetCharaID(int i);
  int GetCurrentCharaID() const;
  void SetDifficulty(int i);
  int GetCurrentDifficulty() const;
  void SetSpellCombo(const std::string& spell, const std::string& combo);
  std::string GetSpellCombo(const std::string& spell) const;
  void SetWhateverInt(const std::string& key, int value);
  int GetWhateverInt(const std::string& key) const;
  void SetWhateverBool(const std::string& key, bool value);
  bool GetWhateverBool(const std::string& key) const;
};

}  // namespace Oxvale
