// Exports of the driver's user-interface module, called by the spooler's
// DocumentPropertiesW/A.
#include "platform/base/devmode.h"
#include "platform/base/text.h"
#include "platform/spooler/ui_module.h"
#include "profile/launcher/document_properties.h"

namespace {

template <typename DM>
std::span<const std::uint8_t> IncomingBytes(const DM* in) {
  if (!in) return {};
  return {reinterpret_cast<const std::uint8_t*>(in), platform::DevmodeSize(in)};
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) LONG DrvDocumentPropertiesW(void* /*window*/, HANDLE printer,
                                                                   const WCHAR* device_name,
                                                                   DEVMODEW* out,
                                                                   const DEVMODEW* in, DWORD mode) {
  platform::WStringView name(device_name ? device_name : u"");
  return launcher::DocumentProperties(devmode::Form::Wide, printer, name,
                                      reinterpret_cast<std::uint8_t*>(out), IncomingBytes(in),
                                      mode);
}

__attribute__((visibility("default"))) LONG DrvDocumentPropertiesA(void* /*window*/, HANDLE printer,
                                                                   const char* device_name,
                                                                   DEVMODEA* out,
                                                                   const DEVMODEA* in, DWORD mode) {
  platform::WString name = platform::AnsiToWide(device_name ? device_name : "");
  return launcher::DocumentProperties(devmode::Form::Narrow, printer, name,
                                      reinterpret_cast<std::uint8_t*>(out), IncomingBytes(in),
                                      mode);
}

}  // extern "C"

// The spooler resolves these by name; a mismatch in shape would only show at
// run time, so it is checked here.
static_assert(std::is_same_v<decltype(&DrvDocumentPropertiesW), PFN_DrvDocumentPropertiesW>);
static_assert(std::is_same_v<decltype(&DrvDocumentPropertiesA), PFN_DrvDocumentPropertiesA>);
