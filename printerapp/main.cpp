// orvane-printer-app: the IPP Everywhere printer application of Orvane card
// printers. PAPPL's main loop gives the sub-commands (server, add, printers,
// status, submit, cancel, shutdown...); the server is our system.
#include <pappl/pappl.h>

#include <cstdlib>

#include "printerapp/app_paths.h"
#include "printerapp/app_system.h"
#include "printerapp/card_driver.h"
#include "printerapp/spooler_device.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANE_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(ORVANE_ASAN)
// PAPPL's shutdown sub-command leaves its connection to the server open at
// exit, and libcups, built without frame pointers, hides who opened it from
// the fast unwinder: the full one names PAPPL, so the suppression can name
// it too rather than all of libcups.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
#endif

int main(int argc, char* argv[]) {
  // PAPPL's sub-commands and server meet at "$SNAP_COMMON/<program>.sock";
  // pointing it at our state keeps the socket there, one per state
  // directory, instead of one shared path per user.
  ::setenv("SNAP_COMMON", printerapp::AppDirectory().c_str(), 1);
  printerapp::AddSpoolerDevices();
  pappl_pr_driver_t drivers[] = {
      {printerapp::kDriverName, printerapp::kDriverDescription, nullptr, nullptr}};
  return papplMainloop(argc, argv, "0.1.0", nullptr, 1, drivers, nullptr, printerapp::CardDriver,
                       nullptr, nullptr, printerapp::CreateSystem, nullptr, nullptr);
}
