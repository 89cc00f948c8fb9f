/*
 * Keeps one current text-input session and feeds it from SDL or from direct calls. When windowed,
 * an SDL event watch turns text, key and focus events into a pending queue, and Update replays
 * that queue on the session, so handlers run from Update and not inside SDL's event pump. Typed
 * and initial text pass the same filter and character limit. Submit, Cancel and LoseFocus close
 * the session first and then raise their event, so a handler already sees it closed. Configure
 * must run before Open for SDL input to be used.
 */
#include "engine/platform/Keyboard.h"

#include "engine/render/SdlApi.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

#include "engine/core/Log.h"

namespace sc {

namespace {
struct Pending {
  enum Kind { Text, Backspace, Submit, Cancel, Focus } kind;
  std::string text;
};
struct KeyboardState {
  std::shared_ptr<KeyboardSession> current;
  bool windowed = false;
  bool watching = false;
  bool sdlTextInput = false;
  std::vector<Pending> pending;  // SDL events seen by the watch during the pump, applied in Update
};
KeyboardState& S() {
  static KeyboardState s;
  return s;
}

// Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "é" is C3 A9, only C3
// counts, so the length is 1.
size_t Utf8Length(const std::string& s) {
  return size_t(std::count_if(s.begin(), s.end(), [](char c) { return (uint8_t(c) & 0xC0) != 0x80; }));
}

// The first byte is enough, because the filters only pick out ASCII characters. Newline is tested
// before the control characters, which would otherwise reject it.
bool Accepts(KeyboardType t, bool multiline, uint8_t first) {
  if (first == '\n') return multiline;
  if (first < 0x20 || first == 0x7f) return false;
  switch (t) {
    case KeyboardType::NumberPad: return first >= '0' && first <= '9';
    case KeyboardType::PhonePad: return (first >= '0' && first <= '9') || first == '+' || first == '*' || first == '#';
    case KeyboardType::ASCIICapable: return first < 0x80;
    default: return true;
  }
}

// Queues input only while a session is active, so keys pressed between sessions do not reach the
// next one. SDL ignores the return value of an event watch.
int Watch(void*, SDL_Event* e) {
  auto& s = S();
  if (!s.current || !s.current->active()) return 1;
  switch (e->type) {
    case SDL_TEXTINPUT: s.pending.push_back({Pending::Text, e->text.text}); break;
    case SDL_KEYDOWN:
      if (e->key.keysym.sym == SDLK_BACKSPACE) s.pending.push_back({Pending::Backspace, {}});
      else if (e->key.keysym.sym == SDLK_ESCAPE) s.pending.push_back({Pending::Cancel, {}});
      else if (e->key.keysym.sym == SDLK_RETURN || e->key.keysym.sym == SDLK_KP_ENTER) {
        // Shift+Return adds a line in a multiline session; in other cases Return submits.
        bool newline = s.current->options().multiline && (e->key.keysym.mod & KMOD_SHIFT);
        s.pending.push_back(newline ? Pending{Pending::Text, "\n"} : Pending{Pending::Submit, {}});
      }
      break;
    case SDL_WINDOWEVENT:
      if (e->window.event == SDL_WINDOWEVENT_FOCUS_LOST) s.pending.push_back({Pending::Focus, {}});
      break;
    default: break;
  }
  return 1;
}

void StopSdlText() {
  auto& s = S();
  // Video may already be shut down when a session closes, so SDL is asked first; the flag is
  // cleared either way.
  if (s.sdlTextInput && SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
  s.sdlTextInput = false;
}
}  // namespace

void KeyboardSession::Type(const std::string& utf8) {
  if (!active()) return;
  size_t i = 0;
  while (i < utf8.size()) {
    uint8_t c = uint8_t(utf8[i]);
    // The lead byte gives the sequence length, so a character is filtered and appended as one: E2
    // starts three bytes.
    size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    std::string ch = utf8.substr(i, len);
    i += len;
    // A full text ends the loop, while a refused character is only skipped: "1a2" on a number pad
    // gives "12".
    if (options_.characterLimit > 0 && Utf8Length(text_) >= size_t(options_.characterLimit)) break;
    if (!Accepts(options_.type, options_.multiline, c)) continue;
    text_ += ch;
  }
}

void KeyboardSession::Backspace() {
  if (!active() || text_.empty()) return;
  // Steps back over continuation bytes to the lead byte: for 61 C3 A9, n goes from 2 to 1 and
  // erasing from there leaves "a".
  size_t n = text_.size() - 1;
  while (n > 0 && (uint8_t(text_[n]) & 0xC0) == 0x80) --n;
  text_.erase(n);
}

void KeyboardSession::SetText(const std::string& utf8) {
  if (!active()) return;
  text_.clear();
  Type(utf8);
}

void KeyboardSession::Submit() {
  if (!active()) return;
  Close(KeyboardStatus::Done);
  onDone.Raise(text_);
}

void KeyboardSession::Cancel() {
  if (!active()) return;
  Close(KeyboardStatus::Canceled);
  onCancel.Raise();
}

void KeyboardSession::LoseFocus() {
  if (!active()) return;
  Close(KeyboardStatus::LostFocus);
  onCancel.Raise();
}

void KeyboardSession::Close(KeyboardStatus st) {
  status_ = st;
  auto& s = S();
  // Only the current session owns SDL text input and the queue; an older one must not stop them
  // for its successor.
  if (s.current.get() == this) {
    StopSdlText();
    s.pending.clear();
  }
}

std::shared_ptr<KeyboardSession> OnScreenKeyboard::Open(const std::string& text, const KeyboardOptions& options) {
  auto& s = S();
  if (s.current && s.current->active()) s.current->LoseFocus();
  auto session = std::make_shared<KeyboardSession>();
  // Options come before the text, since Type reads the filter and the limit from them.
  session->options_ = options;
  session->Type(text);
  s.current = session;
  if (s.windowed && SDL_WasInit(SDL_INIT_VIDEO)) {
    if (!s.watching) {
      SDL_AddEventWatch(&Watch, nullptr);
      s.watching = true;
    }
    SDL_StartTextInput();
    s.sdlTextInput = true;
  }
  Log::Debug(Str("[Keyboard] open (type ", int(options.type), options.secure ? ", secure" : "", ")"));
  return session;
}

std::shared_ptr<KeyboardSession> OnScreenKeyboard::Current() {
  auto& s = S();
  return s.current && s.current->active() ? s.current : nullptr;
}

bool OnScreenKeyboard::visible() { return Current() != nullptr; }

void OnScreenKeyboard::Configure(bool windowed) { S().windowed = windowed; }

void OnScreenKeyboard::Update() {
  auto& s = S();
  if (s.pending.empty()) return;
  std::vector<Pending> pending;
  pending.swap(s.pending);
  auto session = s.current;  // handlers may open another session
  for (auto& p : pending) {
    // Input queued after the event that closed the session is dropped and not handed to a newly
    // opened one.
    if (!session || !session->active()) break;
    switch (p.kind) {
      case Pending::Text: session->Type(p.text); break;
      case Pending::Backspace: session->Backspace(); break;
      case Pending::Submit: session->Submit(); break;
      case Pending::Cancel: session->Cancel(); break;
      case Pending::Focus: session->LoseFocus(); break;
    }
  }
}

void OnScreenKeyboard::Shutdown() {
  auto& s = S();
  StopSdlText();
  if (s.watching) SDL_DelEventWatch(&Watch, nullptr);
  s.watching = false;
  s.pending.clear();
  s.current.reset();
}

}  // namespace sc
