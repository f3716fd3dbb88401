/*
 * Registers a PAPPL device scheme whose devices are the spooler printers using the Orvane driver.
 * Listing reports each of them with its DeviceUri and a fixed device ID. Opening, closing, reading
 * and status do nothing, and every write fails with a device error, because cards reach the
 * printer through the spooler instead.
 */
#include "printerapp/spooler_device.h"

#include <pappl/pappl.h>

#include <cstring>

#include "common/spooler_access/spooler_access.h"
#include "install/installer.h"
#include "platform/base/text.h"

namespace printerapp {
namespace {

bool ListDevices(pappl_device_cb_t cb, void* data, pappl_deverror_cb_t, void*) {
  // Listing stops, returning true, as soon as the callback returns true; false means every printer
  // was offered or there were none.
  for (const std::string& name : OrvanePrinters()) {
    if (cb(name.c_str(), DeviceUri(name).c_str(), "MFG:Orvane;MDL:Card Printer;CMD:ORVANE;", data))
      return true;
  }
  return false;
}

bool OpenDevice(pappl_device_t*, const char*, const char*) { return true; }
void CloseDevice(pappl_device_t*) {}
ssize_t ReadDevice(pappl_device_t*, void*, std::size_t) { return 0; }

ssize_t WriteDevice(pappl_device_t* device, const void*, std::size_t) {
  papplDeviceError(device, "cards go through the spooler, not through the device");
  return -1;
}

pappl_preason_t DeviceStatus(pappl_device_t*) { return PAPPL_PREASON_NONE; }

char* DeviceId(pappl_device_t*, char* buffer, std::size_t size) {
  // The ID is cut to fit the buffer, and the last byte is always set to the terminator.
  std::strncpy(buffer, "MFG:Orvane;MDL:Card Printer;CMD:ORVANE;", size - 1);
  buffer[size - 1] = '\0';
  return buffer;
}

}  // namespace

void AddSpoolerDevices() {
  papplDeviceAddScheme(kDeviceScheme, PAPPL_DEVTYPE_CUSTOM_LOCAL, ListDevices, OpenDevice,
                       CloseDevice, ReadDevice, WriteDevice, DeviceStatus, DeviceId);
}

std::string DeviceUri(const std::string& printer) {
  return std::string(kDeviceScheme) + ":///" + platform::PercentEncode(printer);
}

std::vector<std::string> OrvanePrinters() {
  std::uint32_t error = 0;
  std::vector<std::string> names;
  const auto printers = spooler_access::ListPrinters(&error);
  // A failed spooler listing gives an empty list, and its error code is not passed on.
  if (!printers) return names;
  for (const spooler_access::InstalledPrinter& printer : *printers) {
    if (printer.driver == install::kDriverName) names.push_back(printer.name);
  }
  return names;
}

}  // namespace printerapp
