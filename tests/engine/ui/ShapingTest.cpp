// Shaped text: accents and marks, wrapping of long words, Arabic joining and right-to-left
// order, the fallback face chain and fonts that cannot be read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UITestUtil.h"
#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace sc::test {
namespace {

using ui::Rect;
using ui::UIMesh;

std::vector<uint32_t> Ids(const ui::TextLayout& l) {
  std::vector<uint32_t> ids;
  for (const auto& g : l.glyphs) ids.push_back(g.glyph);
  return ids;
}

ui::TextLayout Line(const std::string& text, float px = 40, float width = 4000) {
  ui::TextSettings s;
  s.fontSize = px;
  return ui::LayoutText(*ui::Font::Default(), text, {0, 0, width, 500}, s);
}

TEST(Shaping, AccentsAndCombiningMarksKeepTheirWidth) {
  ui::Font* font = ui::Font::Default();
  ASSERT_TRUE(font->valid());
  // French written with precomposed letters and with base letters followed by combining marks
  // (e + U+0301, e + U+0300, o + U+0302) shape to the same glyphs and width.
  const std::string composed = "R\xC3\xA9" "essayez \xC3\xA0 la fen\xC3\xAAtre, tr\xC3\xA8s r\xC3\xB4le";
  const std::string decomposed = "Re\xCC\x81" "essayez a\xCC\x80 la fene\xCC\x82tre, tre\xCC\x80s ro\xCC\x82le";
  EXPECT_NEAR(font->MeasureText(decomposed, 32), font->MeasureText(composed, 32), 1e-3);
  EXPECT_EQ(Ids(Line(decomposed)), Ids(Line(composed)));
  // A mark the face cannot compose with its base still adds no advance of its own.
  EXPECT_NEAR(font->MeasureText("q\xCC\x83", 32), font->MeasureText("q", 32), 0.5);
  // German umlauts and ß are single glyphs with their own advance, not boxes.
  const ui::TextLayout de = Line("Gr\xC3\xB6\xC3\x9F" "e \xC3\xA4" "ndern");
  ASSERT_EQ(de.glyphs.size(), 12u);
  for (const auto& g : de.glyphs) EXPECT_NE(g.glyph, 0u) << "U+" << std::hex << g.cp << " has a glyph";
}

TEST(Shaping, WrapsFrenchAndGermanAtSpaces) {
  ui::Font* font = ui::Font::Default();
  const float px = 40;
  struct Case {
    const char* text;
    const char* firstLine;  // what fits on the first line
    uint32_t secondStarts;  // first code point of the second line
    int lines;
  } cases[] = {
      // The long compound moves whole to the next line, at the space before it.
      {"Die Geschwindigkeitsbegrenzung", "Die", 'G', 2},
      {"V\xC3\xA9rifiez votre connexion", "V\xC3\xA9rifiez votre", 'c', 2},
      {"\xC3\x89t\xC3\xA9 \xC3\xA0 l'\xC3\xA9" "cole", "\xC3\x89t\xC3\xA9 \xC3\xA0", 'l', 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string text = c.text;
    // A little wider than the longest word, narrower than the whole text.
    float widest = 0;
    for (size_t b = 0, e; b <= text.size(); b = e + 1) {
      e = std::min(text.find(' ', b), text.size());
      widest = std::max(widest, font->MeasureText(text.substr(b, e - b), px));
    }
    const float width = std::max(widest, font->MeasureText(c.firstLine, px)) + 2;
    ASSERT_LT(width, font->MeasureText(text, px));
    const ui::TextLayout l = Line(text, px, width);
    EXPECT_EQ(l.lines, c.lines);
    const float firstY = l.glyphs.front().pen.y;
    size_t k = 0;
    while (k < l.glyphs.size() && l.glyphs[k].pen.y == firstY) ++k;
    ASSERT_LT(k, l.glyphs.size());
    EXPECT_EQ(l.glyphs[k].cp, c.secondStarts);
    EXPECT_NEAR(l.glyphs[k].pen.x, 0, 1e-3) << "second line starts at the left";
    for (const auto& g : l.glyphs) EXPECT_LE(g.pen.x, width);
  }
  // A compound wider than the box breaks inside the word and keeps every letter.
  const std::string compound = "Donaudampfschifffahrtsgesellschaft";
  const ui::TextLayout broken = Line(compound, px, font->MeasureText(compound, px) / 2.5f);
  EXPECT_GE(broken.lines, 3);
  size_t letters = 0;
  for (const auto& g : broken.glyphs) letters += g.cp != ' ';
  EXPECT_GE(letters, compound.size() - 2) << "ligatures may merge a few letters, none is lost";
}

TEST(Shaping, ArabicJoinsAndRunsRightToLeft) {
  ui::Font* font = ui::Font::Default();
  // "marhaba": meem, reh, hah, beh, alef.
  const std::string word = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
  const uint32_t meem = 0x0645;
  const ui::TextLayout joined = Line(word);
  ASSERT_EQ(joined.glyphs.size(), 5u);
  // Each letter laid out alone takes its isolated form; in the word they take joined forms.
  std::vector<uint32_t> isolated;
  size_t i = 0;
  while (i < word.size()) {
    const size_t b = i;
    ui::DecodeUtf8(word, i);
    isolated.push_back(Line(word.substr(b, i - b)).glyphs.at(0).glyph);
  }
  std::vector<uint32_t> logical(5);
  for (const auto& g : joined.glyphs) {
    const uint32_t cps[] = {0x0645, 0x0631, 0x062D, 0x0628, 0x0627};
    for (size_t k = 0; k < 5; ++k)
      if (g.cp == cps[k]) logical[k] = g.glyph;
  }
  EXPECT_NE(logical[0], isolated[0]) << "initial meem";
  EXPECT_NE(logical[2], isolated[2]) << "initial hah (reh does not join forward)";
  EXPECT_NE(logical[3], isolated[3]) << "medial beh";
  EXPECT_NE(logical[4], isolated[4]) << "final alef";
  // The first logical letter is rightmost, the last leftmost, and the paragraph's natural left
  // alignment starts from the right edge.
  EXPECT_EQ(joined.glyphs.front().cp, 0x0627u);
  EXPECT_EQ(joined.glyphs.back().cp, meem);
  const float width = 4000;
  EXPECT_NEAR(joined.glyphs.front().pen.x, width - font->MeasureText(word, 40), 0.5) << "the line ends at the right edge";
  EXPECT_NEAR(joined.size.x, font->MeasureText(word, 40), 1e-3);

  // Digits in an Arabic line read left to right and sit left of the word before them:
  // "LEVEL 12" as "al-mustawa 12".
  const std::string level = "\xD8\xA7\xD9\x84\xD9\x85\xD8\xB3\xD8\xAA\xD9\x88\xD9\x89 12";
  const ui::TextLayout lv = Line(level);
  ASSERT_GE(lv.glyphs.size(), 3u);
  EXPECT_EQ(lv.glyphs[0].cp, uint32_t('1'));
  EXPECT_EQ(lv.glyphs[1].cp, uint32_t('2'));
  EXPECT_EQ(lv.glyphs.back().cp, 0x0627u) << "alef of the article rightmost";

  // A Latin paragraph with an Arabic word keeps the Latin at the left and reverses only the word.
  const ui::TextLayout mixed = Line("PLAY " + word);
  ASSERT_EQ(mixed.glyphs.size(), 10u);
  EXPECT_EQ(mixed.glyphs[0].cp, uint32_t('P'));
  EXPECT_NEAR(mixed.glyphs[0].pen.x, 0, 1e-3);
  EXPECT_EQ(mixed.glyphs[5].cp, 0x0627u);
  EXPECT_EQ(mixed.glyphs[9].cp, meem);

  // Wrapped Arabic: the first word on the first line, at the right; the second line right-aligned too.
  const std::string two = word + " " + word;
  const float narrow = font->MeasureText(word, 40) + 5;
  const ui::TextLayout wrapped = Line(two, 40, narrow);
  ASSERT_EQ(wrapped.lines, 2);
  ASSERT_EQ(wrapped.glyphs.size(), 10u);
  EXPECT_GT(wrapped.glyphs[0].pen.y, wrapped.glyphs[5].pen.y);
  EXPECT_NEAR(wrapped.glyphs[0].pen.x, narrow - font->MeasureText(word, 40), 0.5) << "flush right";
  EXPECT_NEAR(wrapped.glyphs[5].pen.x, wrapped.glyphs[0].pen.x, 1e-3);
  // Centre and right alignments stay as asked.
  ui::TextSettings centred;
  centred.fontSize = 40;
  centred.alignment = ui::TextAnchor::UpperCenter;
  const ui::TextLayout c = ui::LayoutText(*font, word, {0, 0, 1000, 500}, centred);
  EXPECT_NEAR(c.glyphs.front().pen.x, (1000 - font->MeasureText(word, 40)) / 2, 0.5);
}

TEST(Shaping, MissingGlyphsFallBackToTheNextFace) {
  ui::Font* font = ui::Font::Default();
  ASSERT_GE(font->FaceCount(), 2u) << "the fallback faces are installed (fonts-freefont-ttf)";
  EXPECT_EQ(font->FaceFor('a'), 0);
  EXPECT_EQ(font->FaceFor(0x0416), 0) << "Cyrillic is in DejaVu Sans";
  const int devanagari = font->FaceFor(0x0915);
  ASSERT_GT(devanagari, 0) << "Devanagari is not in DejaVu Sans";
  EXPECT_NE(font->FaceFile(size_t(devanagari)).find("Free"), std::string::npos);
  EXPECT_EQ(font->FaceFor(0x10FFFD), -1) << "a private code point nobody has";

  // "a ka-ssa-ka": the Latin letter from the first face, the Devanagari run from the fallback,
  // shaped there (the conjunct takes fewer glyphs than code points).
  const std::string text = "a \xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";
  const ui::TextLayout l = Line(text);
  ASSERT_GE(l.glyphs.size(), 3u);
  EXPECT_EQ(l.glyphs[0].face, 0);
  EXPECT_EQ(l.glyphs.back().face, devanagari);
  EXPECT_LT(l.glyphs.size(), 5u) << "ka + virama + ssa form a conjunct";
  for (const auto& g : l.glyphs) EXPECT_NE(g.glyph, 0u);
  UIMesh m;
  ui::AppendGlyphs(m, *font, l, Color::White(), 1);
  EXPECT_EQ(m.quads.size(), l.glyphs.size() - 1) << "every glyph drawn but the space";
  // A code point no face has draws the first face's missing-glyph box, with a width.
  const ui::TextLayout none = Line("\xF4\x8F\xBF\xBD");
  ASSERT_EQ(none.glyphs.size(), 1u);
  EXPECT_EQ(none.glyphs[0].glyph, 0u);
  EXPECT_GT(font->MeasureText("\xF4\x8F\xBF\xBD", 20), 0);
}

TEST(Shaping, UnreadableFontsLogOnceAndDrawNothing) {
  const char* tmp = std::getenv("TEST_TMPDIR");
  const std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp") / "ShapingTest";
  std::filesystem::create_directories(dir);
  const std::string garbage = (dir / "Garbage.ttf").string(), empty = (dir / "Empty.ttf").string();
  std::ofstream(garbage, std::ios::binary) << "this is not a font, only some bytes that look like nothing";
  std::ofstream(empty, std::ios::binary).flush();
  const std::pair<std::string, const char*> cases[] = {
      {"/nonexistent/NoSuchFont.ttf", "could not be read"},
      {empty, "could not be read"},
      {garbage, "is not a TrueType or OpenType font"},
  };
  for (const auto& [file, why] : cases) {
    SCOPED_TRACE(file);
    LogCapture logs;
    auto f = ui::Font::FromFile(file);
    EXPECT_FALSE(f->valid());
    EXPECT_EQ(logs.lines().size(), 1u);
    EXPECT_TRUE(logs.Contains(why));
    EXPECT_NEAR(f->MeasureText("abc", 20), 3 * 0.55f * 20, 1e-3) << "still measures";
    const ui::TextLayout l = ui::LayoutText(*f, "ab\xD9\x85", {0, 0, 100, 100}, {});
    EXPECT_EQ(l.glyphs.size(), 3u);
    UIMesh m;
    ui::AppendGlyphs(m, *f, l, Color::White(), 1);
    EXPECT_TRUE(m.quads.empty());
    EXPECT_TRUE(f->GetGlyph('a', 20).texture == nullptr);
    EXPECT_EQ(logs.lines().size(), 1u) << "laying out and drawing add no lines";
  }
}

}  // namespace
}  // namespace sc::test
