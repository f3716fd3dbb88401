// The document-event entry of the driver's user-interface module: after a
// document has started, the printer's status monitor and the toolbox's
// cleaning and low-ribbon reminders are started. Printing never waits for
// them and never fails because of them.
#pragma once

#include "platform/base/types.h"

namespace launcher {

inline constexpr int kFirstDocumentEvent = 1;
inline constexpr int kLastDocumentEvent = 13;  // DOCUMENTEVENT_STARTDOCPOST

// 1 for the events 1 to 13, 0 (not supported) for any other.
int DocumentEvent(HANDLE printer, int event);

}  // namespace launcher
