// The "orvane:" device: a PAPPL printer's device is the spooler printer of
// the same name. PAPPL opens it around each job, but nothing is written
// through it: cards reach the printer through the spooler, its despooler
// and the printer's language monitor, like every other card.
#pragma once

#include <string>
#include <vector>

namespace printerapp {

inline constexpr char kDeviceScheme[] = "orvane";

// Registers the scheme with PAPPL; once, before the system starts.
void AddSpoolerDevices();

// "orvane:///NAME", the name percent-encoded.
std::string DeviceUri(const std::string& printer);

// The spooler's printers that use the Orvane driver.
std::vector<std::string> OrvanePrinters();

}  // namespace printerapp
