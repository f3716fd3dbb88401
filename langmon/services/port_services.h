// The small set of port services the command objects and hooks use: a
// channel for requests outside a document, one write, a timed read, the
// device identification and the document's printer handle. Each takes the
// port handle and checks it first.
#pragma once

#include <cstdint>

#include "platform/base/types.h"

namespace langmon {

BOOL OpenChannel(HANDLE port);
BOOL CloseChannel(HANDLE port);
// One port-monitor write; a partial write is not retried.
BOOL PortWrite(HANDLE port, const std::uint8_t* bytes, DWORD count, DWORD* written);
// Reads until a read returns at least one byte or timeout_ms have passed on
// the platform clock.
BOOL TimedRead(HANDLE port, std::uint8_t* buffer, DWORD size, DWORD* count, DWORD timeout_ms);
// The IEEE 1284 device identification; succeeds only with a non-empty answer.
BOOL QueryDeviceId(HANDLE port, std::uint8_t* buffer, DWORD size, DWORD* count);
// True when the port monitor says nothing ever comes back from this port; a
// port monitor that cannot tell is taken as two-way.
bool IsOneWay(HANDLE port);
// The spooler handle of the open document's printer, or nullptr.
HANDLE PrinterHandle(HANDLE port);

}  // namespace langmon
