/*
 * Loads a driver's user-interface module and keeps its document-event entry while the object
 * lives; the destructor closes the module, so StartDocPost needs the object alive.
 */
#include "platform/gdi/document_events.h"

#include <dlfcn.h>

#include "platform/base/last_error.h"
#include "platform/spooler/ui_module.h"

namespace platform::gdi {

std::unique_ptr<DocumentEvents> DocumentEvents::Load(const std::string& module_path) {
  if (module_path.empty()) return nullptr;
  auto events = std::make_unique<DocumentEvents>(Key{});
  events->handle_ = ::dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!events->handle_) return nullptr;
  events->entry_ = ::dlsym(events->handle_, kDrvDocumentEvent);
  // Returning null destroys events, whose destructor closes the handle.
  return events->entry_ ? std::move(events) : nullptr;
}

DocumentEvents::~DocumentEvents() {
  if (handle_) ::dlclose(handle_);
}

void DocumentEvents::StartDocPost(HANDLE printer, void* dc) const {
  // The module's answer changes nothing: printing is never held up by it.
  const DWORD error = GetLastError();
  reinterpret_cast<PFN_DrvDocumentEvent>(entry_)(printer, dc, DOCUMENTEVENT_STARTDOCPOST, 0,
                                                 nullptr, 0, nullptr);
  // Restores the saved last error so the module's call cannot replace what the caller sees.
  SetLastError(error);
}

}  // namespace platform::gdi
