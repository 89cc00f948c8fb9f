// Image geometry, text layout, drawing and authoring from JSON.
#include <gtest/gtest.h>

#include "UITestUtil.h"
#include "engine/data/TemplateLoader.h"
#include "engine/ui/Font.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace sc::test {
namespace {

using ui::FillMethod;
using ui::Image;
using ui::ImageType;
using ui::Rect;
using ui::UIMesh;

// Averages corners with equal weight, not by area, so it tells which side of the rect a fill lies
// on but is no exact centre of mass. An empty mesh gives (0, 0) instead of dividing by zero.
Vec2 Centroid(const UIMesh& m) {
  Vec2 sum{0, 0};
  float n = 0;
  for (auto& q : m.quads)
    for (auto& c : q.corners) sum += c, n += 1;
  return n ? sum / n : sum;
}

TEST(ImageGeometry, FilledAreaFollowsFillAmount) {
  const Rect r{-100, -50, 200, 100};
  // Quarter steps suit the radial method: a quarter turn from the middle of a side sweeps one
  // whole quadrant, so area stays proportional to fill even in this 2:1 rect.
  for (FillMethod method : {FillMethod::Horizontal, FillMethod::Vertical, FillMethod::Radial360})
    for (int origin : {0, 1})
      for (float fill : {0.0f, 0.25f, 0.5f, 1.0f}) {
        SCOPED_TRACE(testing::Message() << "method " << int(method) << " origin " << origin << " fill " << fill);
        Image img;
        img.type = ImageType::Filled;
        img.fillMethod = method;
        img.fillOrigin = origin;
        img.fillAmount = fill;
        UIMesh m;
        img.PopulateRect(m, r);
        // A zero fill must add no quads at all; the area check alone would also accept quads of
        // zero size.
        if (fill == 0) {
          EXPECT_TRUE(m.quads.empty());
        }
        // The rect is 200 × 100 = 20000, so a fill of 0.25 must cover 5000.
        EXPECT_NEAR(m.Area(), fill * 20000, 1e-1);
        for (auto& q : m.quads) {
          for (auto& c : q.corners) {
            EXPECT_TRUE(c.x >= -100.01f && c.x <= 100.01f && c.y >= -50.01f && c.y <= 50.01f);
          }
        }
      }
}

TEST(ImageGeometry, FillStartsAtItsOrigin) {
  const Rect r{0, 0, 100, 100};
  Image img;
  img.type = ImageType::Filled;
  img.fillAmount = 0.5f;
  UIMesh m;
  img.fillMethod = FillMethod::Horizontal;
  img.PopulateRect(m, r);
  ASSERT_EQ(m.quads.size(), 1u);
  // Corner 0 is the bottom-left and corner 2 the top-right, so the far x shows where a fill from
  // the left ends.
  EXPECT_NEAR(m.quads[0].corners[2].x, 50, 1e-4) << "left half";
  // The uv stops at 0.5 along with the geometry: the sprite is cropped, not squeezed into the
  // smaller quad.
  EXPECT_NEAR(m.quads[0].uvs[2].x, 0.5f, 1e-4) << "and the left half of the sprite";
  // Emptied before each fill, so that quads[0] and Area() describe just the call that follows.
  m = {};
  img.fillOrigin = 1;
  img.PopulateRect(m, r);
  EXPECT_NEAR(m.quads[0].corners[0].x, 50, 1e-4) << "right half";
  m = {};
  img.fillMethod = FillMethod::Vertical;
  // Back to 0, since the same Image is reused and still holds origin 1 from the step before.
  img.fillOrigin = 0;
  img.PopulateRect(m, r);
  EXPECT_NEAR(m.quads[0].corners[2].y, 50, 1e-4) << "bottom half";
  // Radial from the bottom, clockwise: a quarter covers the bottom-left quadrant.
  m = {};
  img.fillMethod = FillMethod::Radial360;
  img.fillAmount = 0.25f;
  img.PopulateRect(m, r);
  EXPECT_NEAR(m.Area(), 2500, 1e-2);
  Vec2 c = Centroid(m);
  EXPECT_LT(c.x, 50);
  EXPECT_LT(c.y, 50);
  m = {};
  img.fillClockwise = false;
  img.PopulateRect(m, r);
  // Amount and origin are still a quarter from the bottom; with the direction alone flipped, the
  // fill moves to the other side of x = 50.
  EXPECT_GT(Centroid(m).x, 50) << "counter-clockwise goes right first";
  m = {};
  img.fillAmount = 7;  // out of range counts as full
  img.PopulateRect(m, r);
  EXPECT_NEAR(m.Area(), 10000, 1e-2);
}

// The sprite and texture are locals that the Image points to. They are declared before it, so they
// outlive it.
TEST(ImageGeometry, SlicedKeepsBordersAndPreserveAspectFits) {
  Texture tex;
  tex.width = 64;
  tex.height = 32;
  Sprite sp;
  sp.texture = &tex;
  sp.rect = {0, 0, 64, 32};
  sp.border = {8, 8, 8, 8};
  Image img;
  img.sprite = &sp;
  img.type = ImageType::Sliced;
  UIMesh m;
  img.PopulateRect(m, {0, 0, 300, 100});
  // Borders cut the rect into 3 × 3 pieces: columns of 8, 284 and 8, rows of 8, 84 and 8.
  ASSERT_EQ(m.quads.size(), 9u);
  EXPECT_NEAR(m.quads[0].corners[2].x, 8, 1e-4) << "corner keeps its 8 units";
  // The uv border is measured against the texture: 8 of 64 pixels is 0.125, however wide the rect
  // is.
  EXPECT_NEAR(m.quads[0].uvs[2].x, 8.0f / 64, 1e-5);
  EXPECT_NEAR(m.Area(), 30000, 1e-1);
  m = {};
  img.PopulateRect(m, {0, 0, 10, 10});  // smaller than the borders: they shrink, nothing overlaps
  // Unshrunk, the four 8 × 8 corners alone would add up to 256, so an area of 100 shows that the
  // pieces fit without overlap.
  EXPECT_NEAR(m.Area(), 100, 1e-3);

  img.type = ImageType::Simple;
  img.preserveAspect = true;
  m = {};
  img.PopulateRect(m, {0, 0, 100, 100});
  // A 64 × 32 sprite is 2:1, so it fits the 100-unit square as 100 × 50, centred with 25 units
  // free below and above.
  EXPECT_NEAR(m.Area(), 5000, 1e-2);
  EXPECT_NEAR(m.quads[0].corners[0].y, 25, 1e-3);
}

TEST(TextLayout, KnownWidthsAndWrapping) {
  ui::Font* font = ui::Font::Default();
  ASSERT_TRUE(font->valid());
  // DejaVu Sans digits advance 1303/2048 em; space 651, "i" 569, "H" 1540.
  EXPECT_NEAR(font->MeasureText("2048", 64), 4 * 1303 / 2048.0f * 64, 1e-2);
  // At size 2048 one font unit is one pixel, so the advances add up directly to 2109.
  EXPECT_NEAR(font->MeasureText("iH", 2048), 569 + 1540, 0.5);
  EXPECT_NEAR(font->MeasureText("12\n1", 32), font->MeasureText("12", 32), 1e-4) << "widest line";
  EXPECT_NEAR(font->MeasureText("\xc3\xa9", 32), font->Advance(0xE9, 32), 1e-4) << "UTF-8 é is one glyph";
  EXPECT_GT(ui::Font::Default(true)->MeasureText("2048", 64), 0);

  const float digit = 1303 / 2048.0f * 40;
  ui::TextSettings s;
  s.fontSize = 40;
  s.alignment = ui::TextAnchor::UpperRight;
  // "11 22 33" in a box 5.5 digits wide: "11 22" (4 digits and a half-digit space) fits.
  const Rect box{0, 0, digit * 5.5f, 500};
  // The whole text needs about 7 digit widths (6 digits and two half-digit spaces), more than the
  // 5.5 available, so "33" wraps.
  ui::TextLayout l = ui::LayoutText(*font, "11 22 33", box, s);
  EXPECT_EQ(l.lines, 2);
  // Eight characters give seven glyphs. The space inside "11 22" keeps its glyph at index 2, which
  // puts the second line at indices 5 and 6.
  ASSERT_EQ(l.glyphs.size(), 7u) << "the space at the break is dropped";
  EXPECT_EQ(l.glyphs[5].cp, '3');
  EXPECT_LT(l.glyphs[5].pen.y, l.glyphs[0].pen.y) << "second line below";
  // Right-aligned: the last glyph of each line ends at the right edge.
  EXPECT_NEAR(l.glyphs[4].pen.x + digit, box.width, 1e-2);
  EXPECT_NEAR(l.glyphs[6].pen.x + digit, box.width, 1e-2);

  // Truncation keeps only whole lines; overflow keeps them all.
  const Rect shortBox{0, 0, digit * 5.5f, font->LineHeight(40) * 1.2f};
  // The box is 1.2 lines high, so the second line does not fit whole and is cut.
  EXPECT_EQ(ui::LayoutText(*font, "11 22 33", shortBox, s).lines, 1);
  s.verticalOverflow = ui::VerticalOverflow::Overflow;
  EXPECT_EQ(ui::LayoutText(*font, "11 22 33", shortBox, s).lines, 2);
  // Best fit shrinks until one word per line is not needed.
  s.verticalOverflow = ui::VerticalOverflow::Truncate;
  s.bestFit = true;
  s.minSize = 8;
  s.maxSize = 80;
  // On one line the text is about 4.45 × the font size wide and the box about 140, so the limit is
  // near 31.4. Size 40 would wrap to a second line that the box has no height for.
  ui::TextLayout fit = ui::LayoutText(*font, "11 22 33", shortBox, s);
  EXPECT_EQ(fit.lines, 1);
  EXPECT_LE(font->MeasureText("11 22 33", fit.fontSize), shortBox.width + 1e-2);
  // One size larger must no longer fit, which proves the search stopped at the largest size and
  // not merely at one that works.
  EXPECT_GT(font->MeasureText("11 22 33", fit.fontSize + 1), shortBox.width);
}

TEST(TextLayout, BrokenInputIsSafe) {
  // Malformed UTF-8 reads as replacement characters, never past the end.
  const std::string bad = "a\xC3\xE2\x82\xF0\x9F";
  // DecodeUtf8 moves this index itself. Each call has to consume at least one byte, or the loop
  // below would not end.
  size_t i = 0;
  std::vector<uint32_t> cps;
  while (i < bad.size()) cps.push_back(ui::DecodeUtf8(bad, i));
  EXPECT_EQ(i, bad.size());
  EXPECT_EQ(cps.front(), uint32_t('a'));
  // How many replacements a cut-off sequence yields is left open; what counts is that nothing else
  // comes out after the "a".
  for (size_t k = 1; k < cps.size(); ++k) EXPECT_EQ(cps[k], 0xFFFDu);

  // Must exist before the font is loaded, so that the message about the missing file is captured.
  LogCapture logs;
  auto missing = ui::Font::FromFile("/nonexistent/NoSuchFont.ttf");
  EXPECT_FALSE(missing->valid());
  EXPECT_TRUE(logs.Contains("NoSuchFont.ttf"));
  EXPECT_GT(missing->MeasureText("abc", 20), 0) << "still measures";
  UIMesh m;
  // A font that failed to load can still be laid out, so callers need no special case; its glyphs
  // just add no quads.
  ui::AppendGlyphs(m, *missing, ui::LayoutText(*missing, "abc", {0, 0, 100, 100}, {}), Color::White(), 1);
  EXPECT_TRUE(m.quads.empty());
}

TEST_F(UITest, DrawsInOrderWithGroupAlphaAndSkipsHidden) {
  // The reference resolution, so the scale is 1 and canvas units are pixels.
  Screen::SetSize(1248, 2688);
  ui::Canvas* canvas = MakeCanvas("Canvas");
  GameObject* panel = MakeWidget(canvas, "Panel", {0, 0}, {400, 400});
  panel->GetComponent<Image>()->color = {1, 0, 0, 1};
  GameObject* label = world().CreateGameObject("Label", panel->transform());
  auto* text = label->AddComponent<ui::Text>();
  text->text = "88";
  text->fontSize = 50;
  ASSERT_NE(label->GetComponent<ui::RectTransform>(), nullptr) << "a graphic brings its rect";
  auto* group = panel->AddComponent<ui::CanvasGroup>();
  group->alpha = 0.5f;
  Frame();
  // The headless renderer drops the frame's quads; queue the pass again to look at them.
  Draw2D::Clear();
  ui::UI::Draw();
  const auto& q = Draw2D::Queued();
  ASSERT_EQ(q.size(), 3u) << "panel then two glyphs";
  EXPECT_EQ(q[0].color, Color(1, 0, 0, 0.5f));
  // Centred at 624 and 400 wide, the panel starts at 624 - 200 = 424.
  EXPECT_NEAR(q[0].corners[0].x, 424, 1e-3);
  EXPECT_NE(q[1].texture, nullptr);
  // The group sits on the panel, yet its alpha reaches the label's glyphs too, since the label is
  // a child.
  EXPECT_FLOAT_EQ(q[1].color.a, 0.5f);
  EXPECT_LT(q[1].corners[0].x, q[2].corners[0].x);

  // Two ways to hide at once: the label is inactive, while the panel stays active but has a total
  // alpha of 0 and must queue nothing.
  label->SetActive(false);
  group->alpha = 0;
  Frame();
  Draw2D::Clear();
  ui::UI::Draw();
  EXPECT_TRUE(Draw2D::Queued().empty());
}

TEST_F(UITest, AShadowDrawsTheGraphicOnceMoreUnderneathOffsetAndTinted) {
  Screen::SetSize(1248, 2688);
  ui::Canvas* canvas = MakeCanvas("Canvas");
  GameObject* badge = MakeWidget(canvas, "Badge", {0, 0}, {100, 100});
  badge->GetComponent<Image>()->color = {1, 1, 0, 0.8f};
  auto* shadow = badge->AddComponent<ui::Shadow>();
  shadow->effectColor = {0, 0, 1, 0.5f};
  shadow->effectDistance = {10, -20};
  Frame();
  Draw2D::Clear();
  ui::UI::Draw();
  const auto& q = Draw2D::Queued();
  ASSERT_EQ(q.size(), 2u);
  // The effect's alpha is multiplied by the graphic's: 0.5 × 0.8 = 0.4. Coming first in the queue
  // puts the shadow underneath.
  EXPECT_EQ(q[0].color, Color(0, 0, 1, 0.4f)) << "first, in the shadow colour times the graphic's alpha";
  EXPECT_EQ(q[1].color, Color(1, 1, 0, 0.8f));
  EXPECT_NEAR(q[0].corners[0].x - q[1].corners[0].x, 10, 1e-3);
  EXPECT_NEAR(q[0].corners[0].y - q[1].corners[0].y, -20, 1e-3);

  shadow->SetEnabled(false);
  // No Frame() in between: Draw() has to notice the disabled shadow by itself.
  Draw2D::Clear();
  ui::UI::Draw();
  EXPECT_EQ(Draw2D::Queued().size(), 1u);
}

TEST_F(UITest, WidgetsAuthoredFromJson) {
  Screen::SetSize(1248, 2688);
  const Json tree = Json::parse(R"({
    "name": "Hud",
    "components": [ { "type": "Canvas", "sortOrder": 3, "match": 0 } ],
    "children": [
      { "name": "Gauge", "components": [
          { "type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
            "anchoredPosition": [20, -20], "sizeDelta": [300, 60] },
          { "type": "Image", "imageType": "filled", "fillMethod": "horizontal", "fillAmount": 0.25,
            "color": "#ff8000", "sprite": "Sprites/NoSuchSprite" } ] },
      { "name": "Go", "components": [
          { "type": "RectTransform", "sizeDelta": [200, 80] },
          { "type": "Image" }, { "type": "Button", "interactable": false } ] },
      { "name": "Label", "components": [
          { "type": "RectTransform", "sizeDelta": [400, 80] },
          { "type": "Text", "text": "Wave 3", "alignment": "MiddleCenter", "fontSize": 40, "bold": true } ] }
    ]
  })");
  LogCapture logs;
  int errors = 0;
  GameObject* tmpl = TemplateLoader::BuildTree(tree, "inline", &errors);
  ASSERT_NE(tmpl, nullptr);
  EXPECT_TRUE(logs.Contains("NoSuchSprite")) << "a missing sprite is reported";
  // The checks below read the instance, so each authored value must survive both the parsing and
  // the copy from the template.
  GameObject* hud = world().Instantiate(tmpl);
  Frame();
  auto* gauge = hud->transform()->Find("Gauge")->gameObject()->GetComponent<Image>();
  ASSERT_NE(gauge, nullptr);
  EXPECT_EQ(gauge->type, ImageType::Filled);
  EXPECT_EQ(gauge->fillMethod, FillMethod::Horizontal);
  EXPECT_FLOAT_EQ(gauge->fillAmount, 0.25f);
  // A sprite that cannot be found leaves the field null, and the rest of the widget is still
  // built.
  EXPECT_EQ(gauge->sprite.get(), nullptr);
  EXPECT_NEAR(gauge->rectTransform()->screenCorners()[3].x, 20, 1e-3);
  // Corner 3 is the top-left, where this widget has its anchor and pivot: 20 in from the left and
  // 2688 - 20 = 2668 up.
  EXPECT_NEAR(gauge->rectTransform()->screenCorners()[3].y, 2668, 1e-3);
  EXPECT_EQ(hud->GetComponent<ui::Canvas>()->sortOrder, 3);
  EXPECT_FALSE(hud->transform()->Find("Go")->gameObject()->GetComponent<ui::Button>()->interactable);
  auto* label = hud->transform()->Find("Label")->gameObject()->GetComponent<ui::Text>();
  EXPECT_EQ(label->alignment, ui::TextAnchor::MiddleCenter);
  EXPECT_TRUE(label->bold);
  EXPECT_EQ(label->Layout().lines, 1);

  // A misspelt enumeration is a load error that names the field.
  logs.Clear();
  // Reset so that the count comes from the next build alone.
  errors = 0;
  TemplateLoader::BuildTree(Json::parse(R"({ "name": "X", "components": [ { "type": "Image", "fillMethod": "spiral" } ] })"), "inline", &errors);
  EXPECT_GT(errors, 0);
  EXPECT_TRUE(logs.Contains("fillMethod"));
}

}  // namespace
}  // namespace sc::test
