#pragma once
// On-screen keyboard: a text-input session. Open returns the session; the game polls its status
// frame by frame or listens to onDone/onCancel. On the desktop, windowed, typing goes through
// SDL text input (Return = done, Escape = cancel, window focus lost = lost focus); headless
// (tests, bots) the session is driven by Type/Submit/Cancel. Events are raised on the main
// thread: at the call for scripted input, in the platform system's Update for typed input.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"

namespace sc {

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, NamePhonePad, EmailAddress, Social, Search };
enum class KeyboardStatus { Visible, Done, Canceled, LostFocus };

struct KeyboardOptions {
  KeyboardType type = KeyboardType::Default;
  bool autocorrection = true;
  bool multiline = false;
  bool secure = false;
  bool alert = false;
  std::string placeholder;
  int characterLimit = 0;  // 0: none; counted in characters, not bytes
};

class KeyboardSession {
 public:
  const std::string& text() const { return text_; }
  KeyboardStatus status() const { return status_; }
  bool active() const { return status_ == KeyboardStatus::Visible; }
  const KeyboardOptions& options() const { return options_; }

  // Input, from the keyboard or a script. Ignored once the session has closed.
  void Type(const std::string& utf8);   // appends, within the character limit and the type's filter
  void Backspace();                     // removes the last character
  void SetText(const std::string& utf8);
  void Submit();                        // Done → onDone(text)
  void Cancel();                        // Canceled → onCancel
  void LoseFocus();                     // LostFocus → onCancel

  Event<const std::string&> onDone;
  Event<> onCancel;

 private:
  friend class OnScreenKeyboard;
  void Close(KeyboardStatus s);
  std::string text_;
  KeyboardStatus status_ = KeyboardStatus::Visible;
  KeyboardOptions options_;
};

class OnScreenKeyboard {
 public:
  // Opens a session with `text` as its initial text; a session still open loses focus first.
  static std::shared_ptr<KeyboardSession> Open(const std::string& text, const KeyboardOptions& options = {});
  static std::shared_ptr<KeyboardSession> Current();  // the open session, or null
  static bool visible();

  // Called by the platform system.
  static void Configure(bool windowed);
  static void Update();
  static void Shutdown();
};

}  // namespace sc
