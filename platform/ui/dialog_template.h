// Dialog templates as data, the way the host keeps them as resources: each
// control's class, id, text, position and size in dialog units, and styles.
//
// Use: describe a dialog once as a constant DialogTemplate and hand it to
// platform::ui::Dialog (dialog.h), which builds the widgets. Dialog units
// become pixels through the dialog font's metrics, as on the host: one
// horizontal unit is a quarter of the average character width, one vertical
// unit an eighth of the character height.
//
//   const DialogTemplate kAsk{.id = 200, .caption = "Ask", .cx = 120, .cy = 40,
//       .controls = {{ControlClass::kStatic, -1, "Sure?", 7, 7, 100, 8},
//                    {ControlClass::kButton, IDOK, "OK", 7, 20, 50, 14, kDefaultButton}}};
#pragma once

#include <QFont>
#include <QRect>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platform::ui {

enum class ControlClass {
  kButton,       // push button
  kCheckBox,     // auto check box
  kRadioButton,  // auto radio button; kGroup starts a new group
  kGroupBox,     // frame with a caption
  kStatic,       // text label; always plain text, never markup
  kIcon,         // standard icon named by the text: "error", "warning", "information",
                 // "question" or "application"
  kEdit,         // single-line edit (kMultiLine for more)
  kComboBox,     // drop-down list
  kListBox,      // list of lines
  kUpDown,       // spin box holding its own number
  kListView,     // list in report view: columns, one selected row
};

// Control styles (bit set).
enum ControlStyle : std::uint32_t {
  kDefaultButton = 1u << 0,  // the button Enter presses
  kPassword = 1u << 1,       // edit shows bullets
  kAutoHScroll = 1u << 2,    // edit scrolls instead of stopping at its edge
  kReadOnly = 1u << 3,
  kMultiLine = 1u << 4,
  kNumber = 1u << 5,       // edit takes digits only
  kEndEllipsis = 1u << 6,  // static: text that does not fit ends in "..."
  kCenter = 1u << 7,
  kRight = 1u << 8,
  kDisabled = 1u << 9,
  kHidden = 1u << 10,
  kGroup = 1u << 11,       // radio button that starts a new group
  kSort = 1u << 12,        // list or combo box sorts its lines
  kNoWordWrap = 1u << 13,  // static: one line, cut at the edge
  kSunken = 1u << 14,      // static or edit with a sunken frame
};

// Dialog styles (bit set).
enum DialogStyle : std::uint32_t {
  kCaption = 1u << 0,     // caption bar
  kSystemMenu = 1u << 1,  // close box in the caption
  kModalFrame = 1u << 2,
  kSetForeground = 1u << 3,  // takes the foreground when shown
  kAppWindow = 1u << 4,      // its own taskbar button
};

struct ControlTemplate {
  ControlTemplate(ControlClass cls_, int id_, std::string text_, int x_, int y_, int cx_, int cy_,
                  std::uint32_t style_ = 0, int max_length_ = 0)
      : cls(cls_),
        id(id_),
        text(std::move(text_)),
        x(x_),
        y(y_),
        cx(cx_),
        cy(cy_),
        style(style_),
        max_length(max_length_) {}

  ControlClass cls = ControlClass::kStatic;
  int id = -1;  // -1 for controls the code never addresses
  std::string text;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::uint32_t style = 0;
  int max_length = 0;  // edits: characters accepted (0 = no limit)
};

struct DialogTemplate {
  int id = 0;
  std::string caption;
  int cx = 0, cy = 0;  // client size in dialog units
  std::string font = "MS Sans Serif";
  int font_points = 8;
  std::uint32_t style = kCaption | kSystemMenu | kModalFrame;
  std::vector<ControlTemplate> controls;
};

// The pixel size of one average character of a font: the horizontal base
// unit is its width, the vertical one its height.
struct BaseUnits {
  int x = 0;
  int y = 0;
};

// The font a template asks for. Host font names we do not have ("MS Sans
// Serif") stand for the platform's default sans font at the same size.
QFont DialogFont(const std::string& family, int points);

// Average character width (over the Latin letters, rounded as the host does)
// and the character height of the font.
BaseUnits UnitsForFont(const QFont& font);

// Dialog units to pixels, rounded to the nearest pixel.
QRect ToPixels(const BaseUnits& units, int x, int y, int cx, int cy);

}  // namespace platform::ui
