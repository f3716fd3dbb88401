// A system program a test drives (ipptool, cupsd, chromium). Where the
// project's set-up has installed the packages (`make test` sets
// ORVANE_REQUIRE_TOOLS), a missing one fails the test; elsewhere it skips.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#define ORVANE_NEEDS_TOOL(path, package)                             \
  do {                                                               \
    if (std::filesystem::exists(path)) break;                        \
    if (std::getenv("ORVANE_REQUIRE_TOOLS"))                         \
      GTEST_FAIL() << (path) << " (" << (package) << ") is missing"; \
    GTEST_SKIP() << (path) << " (" << (package) << ") is missing";   \
  } while (0)
