/*
 * Parses colour text and converts identifiers between letter-case styles. The case helpers build
 * on AddSpacesToSentence, which marks word boundaries with spaces; ToCamelCase then joins the
 * capitalised words, while EnumToString keeps the spaces and lowers all but the first letter.
 * Unreadable colours give the default colour and are not reported.
 */
#include "services/KxStringExtensions.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace Oxvale::Brisklib {

namespace {
bool Lower(char c) { return c >= 'a' && c <= 'z'; }
bool Upper(char c) { return c >= 'A' && c <= 'Z'; }
// Returns 0 to 15, or -1 for a character that is not a hex digit.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = char(std::tolower((unsigned char)c));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

sc::Color KxStringExtensions::ToColor(const std::string& html) {
  static const std::map<std::string, sc::Color> names = {
      {"red", {1, 0, 0, 1}},     {"cyan", {0, 1, 1, 1}},   {"blue", {0, 0, 1, 1}},      {"darkblue", {0, 0, 0.627f, 1}},
      {"lightblue", {0.678f, 0.847f, 0.902f, 1}},          {"purple", {0.502f, 0, 0.502f, 1}}, {"yellow", {1, 1, 0, 1}},
      {"lime", {0, 1, 0, 1}},    {"fuchsia", {1, 0, 1, 1}}, {"magenta", {1, 0, 1, 1}},  {"white", {1, 1, 1, 1}},
      {"silver", {0.753f, 0.753f, 0.753f, 1}},              {"grey", {0.502f, 0.502f, 0.502f, 1}},
      {"gray", {0.502f, 0.502f, 0.502f, 1}},                {"black", {0, 0, 0, 1}},     {"orange", {1, 0.647f, 0, 1}},
      {"brown", {0.647f, 0.165f, 0.165f, 1}},               {"maroon", {0.502f, 0, 0, 1}}, {"green", {0, 0.502f, 0, 1}},
      {"olive", {0.502f, 0.502f, 0, 1}},                    {"navy", {0, 0, 0.502f, 1}}, {"teal", {0, 0.502f, 0.502f, 1}},
      {"aqua", {0, 1, 1, 1}}};
  if (html.empty()) return {};
  if (html[0] != '#') {
    // The table's keys are lower case, so names match in any letter case.
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    auto it = names.find(lower);
    return it == names.end() ? sc::Color{} : it->second;
  }
  std::string h = html.substr(1);
  // Every digit is checked before the arithmetic, so the -1 from Hex never enters a colour value.
  for (char c : h)
    if (Hex(c) < 0) return {};
  // Alpha starts at 1 and keeps that value in the forms without an alpha digit.
  float v[4] = {1, 1, 1, 1};
  if (h.size() == 3 || h.size() == 4) {
    // Multiplying by 17 repeats the digit: 8 becomes 136, the same as 88 in hex, and f becomes
    // 255.
    for (size_t i = 0; i < h.size(); ++i) v[i] = float(Hex(h[i]) * 17) / 255.0f;
  } else if (h.size() == 6 || h.size() == 8) {
    for (size_t i = 0; i < h.size() / 2; ++i) v[i] = float(Hex(h[2 * i]) * 16 + Hex(h[2 * i + 1])) / 255.0f;
  } else {
    return {};
  }
  return {v[0], v[1], v[2], v[3]};
}

std::string KxStringExtensions::ToCapitalize(const std::string& s) {
  if (s.empty()) return s;
  std::string out = s;
  // The cast matters because toupper is undefined for negative char values other than EOF.
  out[0] = char(std::toupper((unsigned char)out[0]));
  return out;
}

std::string KxStringExtensions::AddSpacesToSentence(const std::string& s) {
  std::string out;
  out.reserve(s.size() + s.size() / 4);
  for (size_t i = 0; i < s.size(); ++i) {
    out.push_back(s[i]);
    // Only a lower-to-upper step counts, so "HTTPServer" and "Level2Boss" stay unchanged.
    if (i + 1 < s.size() && Lower(s[i]) && Upper(s[i + 1])) out.push_back(' ');
  }
  return out;
}

std::string KxStringExtensions::ToCamelCase(const std::string& s) {
  // Runs of spaces yield empty words, which add nothing to the result.
  std::istringstream words(AddSpacesToSentence(s));
  std::string word, out;
  while (std::getline(words, word, ' ')) out += ToCapitalize(word);
  return out;
}

std::string KxStringExtensions::EnumToString(const std::string& s) {
  // Spaces go in before lower-casing, which would erase the boundaries they depend on.
  std::string out = AddSpacesToSentence(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return ToCapitalize(out);
}

}  // namespace Oxvale::Brisklib
