// One printer on a device model of its own, in a state folder of its own,
// for the whole-card benchmarks; and the two-sided card with a magnetic
// track they print.
#pragma once

#include <cstdlib>
#include <string>

#include "e2e/child_process.h"
#include "e2e/sim_process.h"
#include "install/installer.h"
#include "testing/temp_home.h"

namespace bench {

inline constexpr char kPrinter[] = "Bench";
inline constexpr int kCardMs = 120000;  // bound for one card

struct World {
  World() : sim(home.path() + "/sim") {
    install::InstallOptions options;
    options.printer_name = kPrinter;
    options.port = sim.port();
    ok = sim.ok() &&
         install::InstallPrinter(install::PathsFromBinDir(testing_support::BuildDir() + "/bin"),
                                 options, nullptr, &problem);
    if (!sim.ok()) problem = "the device model did not start";
  }
  testing_support::TempHome home;
  e2e::SimProcess sim;
  bool ok = false;
  std::string problem;
  int runs = 0;
};

// The programs started find the state folder through ORVANE_HOME.
inline World& TheWorld() {
  static World world;
  ::setenv("ORVANE_HOME", world.home.path().c_str(), 1);
  return world;
}

// `orvane print` of the card, its output in a log file of the state folder.
inline e2e::ChildProcess Print(World& w) {
  const std::string images = PRINT_TESTDATA;
  return e2e::ChildProcess(testing_support::BuildDir() + "/bin/orvane",
                           {"print", "--printer", kPrinter, "--track2", "1234567890",
                            images + "/red_blue.png", images + "/red_blue.jpg"},
                           w.home.path() + "/print" + std::to_string(++w.runs) + ".log");
}

}  // namespace bench
