// Port monitors: the tables that own a physical port, picked by the kind of
// the port name (the text before its first colon).
//   usb:DEVICE        a usblp device node, e.g. usb:/dev/usb/lp0
//   socket:HOST:PORT  raw TCP
//   file:PATH         write only, one-way; each document starts the file
//                     afresh (file:PATH?append adds to it); reads give 0 bytes
//   sim:SOCKET        the device model's Unix socket
// Every table's pfnOpenPort takes the full port name. A port is one
// connection at a time across processes: a second open fails with
// ERROR_BUSY.
#pragma once

#include "platform/base/types.h"
#include "platform/ports/monitor.h"

namespace platform::ports {

// The port monitor for a port name, or null with ERROR_UNKNOWN_PORT when the
// kind is not one of ours (ERROR_INVALID_PARAMETER for a null name).
const MONITOR* MonitorForPort(const WCHAR* port_name);

// How long one pfnReadPort call waits for the first byte before it returns
// success with 0 bytes, and how long a write waits for the peer to take
// anything before it fails. Real time: they bound waits on a real device.
inline constexpr int kReadPollMs = 100;
inline constexpr int kWriteTimeoutMs = 5000;

}  // namespace platform::ports
