/*
 * Defines SetPrinterA, SetPrinterW and WritePrinter with C linkage, so the test binary's calls
 * land here first. Each call is counted in the one Hooks record that Get returns, then passed on
 * to the next definition found through dlsym(RTLD_NEXT). A set call whose level equals
 * fail_set_level fails without being passed on. A write is cut to write_chunk bytes, and the bytes
 * taken are appended to written. Reset puts every field back to its default between tests.
 */
#include "common/printer/tests/spool_hooks.h"

#include <dlfcn.h>

#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/spooler/spooler.h"

namespace spool_hooks {

Hooks& Get() {
  // A function-local static, so every hooked call and every test shares one record.
  static Hooks hooks;
  return hooks;
}

// Assigns a value-initialized Hooks: both counts return to zero, written empties, and write_chunk
// goes back to 0, which means no cutting.
void Reset() { Get() = Hooks{}; }

}  // namespace spool_hooks

namespace {

template <typename Fn>
Fn Next(const char* name) {
  // RTLD_NEXT finds the next definition of the name after this object in lookup order, so the
  // forwarder does not call itself.
  return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

template <typename Fn>
BOOL HookedSet(const char* name, HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  spool_hooks::Hooks& h = spool_hooks::Get();
  ++h.set_calls;
  if (h.fail_set_level == level) {
    // The error is set before returning FALSE, so the caller reads it through GetLastError as it
    // would from the spooler.
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return Next<Fn>(name)(printer, level, info, command);
}

}  // namespace

extern "C" {

BOOL SetPrinterA(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return HookedSet<decltype(&SetPrinterA)>("SetPrinterA", printer, level, info, command);
}

BOOL SetPrinterW(HANDLE printer, DWORD level, BYTE* info, DWORD command) {
  return HookedSet<decltype(&SetPrinterW)>("SetPrinterW", printer, level, info, command);
}

BOOL WritePrinter(HANDLE printer, const void* data, DWORD size, DWORD* written) {
  spool_hooks::Hooks& h = spool_hooks::Get();
  ++h.write_calls;
  // With write_chunk 16 and size 40, offered is 16, so the caller sees *written 16 and must write
  // again; with write_chunk 0, size passes through unchanged.
  DWORD offered = h.write_chunk && size > h.write_chunk ? static_cast<DWORD>(h.write_chunk) : size;
  if (!Next<decltype(&WritePrinter)>("WritePrinter")(printer, data, offered, written)) return FALSE;
  const auto* bytes = static_cast<const BYTE*>(data);
  // Only the *written bytes that the forwarded call reports as taken are recorded, not size.
  h.written.insert(h.written.end(), bytes, bytes + *written);
  return TRUE;
}

}  // extern "C"
