#pragma once
// Text: UTF-8 text in its rect, in the canvas font (DejaVu Sans, or `bold`; or an authored
// "Fonts/Name"), sized in canvas units, aligned by `alignment`, wrapped at spaces unless
// horizontalOverflow is "overflow", lines that do not fit cut unless verticalOverflow is
// "overflow"; `bestFit` picks the largest size in [minSize, maxSize] that fits. Glyphs are
// rasterised at the size they cover on screen.
#include <string>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"

namespace sc::ui {

class Text : public Graphic {
  SC_OBJECT(Text)
 public:
  std::string text;
  float fontSize = 32;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool bold = false;
  Ref<Font> font;  // null: the default face
  HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
  VerticalOverflow verticalOverflow = VerticalOverflow::Truncate;
  float lineSpacing = 1;
  bool bestFit = false;
  float minSize = 10;
  float maxSize = 40;

  Text() { raycastTarget = false; }
  Font& ResolvedFont() const;
  TextSettings settings() const;
  // Layout in the current rect (cached until text, settings or rect change).
  const TextLayout& Layout();
  // Width and height the text wants at fontSize, unwrapped.
  float preferredWidth() const;
  float preferredHeight() const;
  void Populate(UIMesh& mesh) override;

 protected:
  bool MeshInputsChanged() override;

 private:
  // Screen pixels per canvas unit along the text's height (AppendGlyphs sizes glyphs from it).
  float PixelsPerUnit() const;
  TextLayout cache_;
  uint64_t layoutVersion_ = 0;  // bumped whenever cache_ is made again
  struct MeshKey {
    uint64_t layout = ~uint64_t(0);
    const Font* font = nullptr;
    Color color;
    int raster = 0;  // glyph raster size
  } meshKey_;
  std::string cacheText_;
  Rect cacheRect_;
  TextSettings cacheSettings_;
  const Font* cacheFont_ = nullptr;
  bool cached_ = false;
};

}  // namespace sc::ui
