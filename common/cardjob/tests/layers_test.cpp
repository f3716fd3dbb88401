// What every way of printing a card shares is written in the project's own
// types: the conversion to the engine's records happens in the platform's
// drawing calls, and the spooler is the tools' adapter's business.
#include <gtest/gtest.h>

#include "testing/host_names.h"

namespace {

TEST(CardJobLayers, NamesNoHostTypes) {
  EXPECT_GE(testing_support::ExpectNoHostTypes(CARDJOB_SOURCE_DIR, {"."}), 6);
}

}  // namespace
