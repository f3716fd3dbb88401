// The engine's text objects. Drivers see FONTOBJ, BRUSHOBJ and CLIPOBJ only
// as pointers to pass back to the engine; their contents are the engine's.
#pragma once

#include <string>

#include "platform/gdi/ddi.h"

namespace platform::gdi {

// The font an application selected: family, height in device pixels and
// weight (400 regular, 700 bold).
struct TextFont {
  std::string family = "DejaVu Sans";
  double pixel_size = 40;
  int weight = 400;
};

}  // namespace platform::gdi

// Clip complexity: the whole surface, or the bounds rectangle.
inline constexpr BYTE DC_TRIVIAL = 0;
inline constexpr BYTE DC_RECT = 1;

struct FONTOBJ {
  ULONG iUniq;
  FLONG flFontType;
  void* pvConsumer;  // the driver's own
  platform::gdi::TextFont font;
};

// iSolidColor is a pixel in surface order (red in the lowest byte).
struct BRUSHOBJ {
  ULONG iSolidColor;
  void* pvRbrush;
  FLONG flColorType;
};

struct CLIPOBJ {
  ULONG iUniq;
  RECTL rclBounds;
  BYTE iDComplexity;
  BYTE iFComplexity;
  BYTE iMode;
  BYTE fjOptions;
};

namespace platform::gdi {

// A FONTOBJ registered with the engine for as long as this object lives;
// EngTextOut accepts only registered ones. One per device context.
class TextContext {
 public:
  TextContext();
  ~TextContext();
  TextContext(const TextContext&) = delete;
  TextContext& operator=(const TextContext&) = delete;

  FONTOBJ* font_object() const { return font_; }
  void Select(const TextFont& font) { font_->font = font; }

 private:
  FONTOBJ* font_;
  void* handle_;
};

bool IsLiveFontObject(const FONTOBJ* font);

}  // namespace platform::gdi
