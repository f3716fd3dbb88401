// A driver user-interface module for tests: mode 0 asks for the record size
// (answered 300); any other mode answers IDOK and stamps the output record.
#include "platform/spooler/spooler.h"
#include "platform/spooler/ui_module.h"

extern "C" __attribute__((visibility("default"))) LONG DrvDocumentPropertiesW(
    void*, HANDLE, const WCHAR*, DEVMODEW* out, const DEVMODEW*, DWORD mode) {
  if (mode == 0) return 300;
  if (out) reinterpret_cast<BYTE*>(out)[0] = 0x5A;
  return IDOK;
}
