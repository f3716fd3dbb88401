// Exports of the driver's user-interface module: the settings records for
// the spooler's DocumentPropertiesW/A, and the document events the engine's
// application side reports.
#include <dlfcn.h>

#include "platform/base/devmode.h"
#include "platform/base/text.h"
#include "platform/spooler/ui_module.h"
#include "profile/launcher/document_event.h"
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

__attribute__((visibility("default"))) int DrvDocumentEvent(HANDLE printer, void* /*dc*/, int event,
                                                            ULONG /*in_size*/, void* /*in*/,
                                                            ULONG /*out_size*/, void* /*out*/) {
  return launcher::DocumentEvent(printer, event);
}

}  // extern "C"

namespace {

// On the first load into a process the module loads itself once more, so it
// stays until the process ends: a host that unloads it after each document
// does not pay for loading it again.
__attribute__((constructor)) void KeepModuleLoaded() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&KeepModuleLoaded), &info) && info.dli_fname)
    ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NODELETE | RTLD_NOLOAD);
}

}  // namespace

// The spooler resolves these by name; a mismatch in shape would only show at
// run time, so it is checked here.
static_assert(std::is_same_v<decltype(&DrvDocumentPropertiesW), PFN_DrvDocumentPropertiesW>);
static_assert(std::is_same_v<decltype(&DrvDocumentPropertiesA), PFN_DrvDocumentPropertiesA>);
static_assert(std::is_same_v<decltype(&DrvDocumentEvent), PFN_DrvDocumentEvent>);
