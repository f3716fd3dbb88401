// Whether dialogs can be shown at all. Without an X display or a Wayland
// socket (a server, CI) the dialog programs end at once with exit code 0
// and change nothing; `orvane` shows the same facts in the terminal.
// Choosing a Qt platform that needs no display (QT_QPA_PLATFORM=offscreen
// or minimal, as the tests do) counts as having one.
//
// Use: if (!platform::ui::HasDisplay()) return 0;   // before QApplication
#pragma once

namespace platform::ui {

bool HasDisplay();

}  // namespace platform::ui
