// Message boxes with the host's buttons, icons and results.
//
// Use: if (MessageBox(this, "Clean now?", "Toolbox", MB_YESNO | MB_ICONQUESTION) == kIdYes) ...
// The box is modal and pumps events; tests answer it through
// SetModalObserverForTesting (dialog.h), which sees it as a QMessageBox.
#pragma once

#include <string>

#include "platform/base/types.h"
#include "platform/ui/dialog.h"

class QWidget;

namespace platform::ui {

// Buttons (low nibble) and icon (next nibble), as the host numbers them.
inline constexpr UINT MB_OK = 0x0;
inline constexpr UINT MB_OKCANCEL = 0x1;
inline constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
inline constexpr UINT MB_YESNOCANCEL = 0x3;
inline constexpr UINT MB_YESNO = 0x4;
inline constexpr UINT MB_RETRYCANCEL = 0x5;
inline constexpr UINT MB_ICONERROR = 0x10;
inline constexpr UINT MB_ICONQUESTION = 0x20;
inline constexpr UINT MB_ICONWARNING = 0x30;
inline constexpr UINT MB_ICONINFORMATION = 0x40;

// Results beside kIdOk and kIdCancel (dialog.h).
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

// Shows the text with the caption ("Error" when empty) and returns the
// pressed button's result; closing the box counts as Cancel (or No, or OK
// when the box has no such button).
int MessageBox(QWidget* owner, const std::string& text, const std::string& caption, UINT type);

}  // namespace platform::ui
