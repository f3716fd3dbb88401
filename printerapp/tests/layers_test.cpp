// The printer application reaches the spooler through the tools' shared
// adapter (common/spooler_access): no file of it names a host type. PAPPL's
// own types are its outside boundary and are fine.
#include <gtest/gtest.h>

#include "testing/host_names.h"

namespace {

TEST(PrinterAppLayers, NamesNoHostTypes) {
  EXPECT_GE(testing_support::ExpectNoHostTypes(PRINTERAPP_SOURCE_DIR, {"."}), 25);
}

}  // namespace
