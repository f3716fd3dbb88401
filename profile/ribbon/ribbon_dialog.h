// Running the ribbon dialog on a settings record: the page context is built
// around a copy of the record, the dialog runs on the copy, and only OK
// copies it back. The visible dialog comes from the dialog program; the
// hidden one runs detection without any window or message.
#pragma once

#include <functional>
#include <span>

#include "platform/base/types.h"
#include "profile/ribbon/page_context.h"

namespace ribbon {

// Shows template 102 modally with the page description; IDOK or IDCANCEL.
using VisibleDialog = std::function<int(const PageDescription& page)>;

// The hidden dialog: the page is created, refreshed, and detection runs
// without messages; IDOK when it succeeded, IDCANCEL otherwise.
int RunHiddenDialog(const PageDescription& page);

// A dialog answered without asking: the ribbon at list `position` is
// selected as a user would select it, and OK pressed.
VisibleDialog ChoiceDialog(int position);

// Runs `dialog` (the hidden one when null) for the printer on `record`, the
// record's own dmSize + dmDriverExtra bytes. False without a dialog when the
// record is shorter than the page needs; false with the record untouched
// unless the dialog ended with OK.
bool RunRibbonDialog(HANDLE printer, const char* printer_name, std::span<BYTE> record,
                     const VisibleDialog* dialog);

}  // namespace ribbon
