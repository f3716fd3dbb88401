// A fresh state folder, the device model on its own sockets, and the printer
// "Orvane" installed on it as the installer does. Jobs stay queued until the
// test starts a despooler itself, so it can kill it or fault the printer at
// the moment it wants.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "e2e/child_process.h"
#include "e2e/queue_state.h"
#include "e2e/sim_process.h"
#include "testing/temp_home.h"

namespace e2e {

class CardJobTest : public ::testing::Test {
 protected:
  static constexpr char kPrinter[] = "Orvane";
  static constexpr int kJobMs = 120000;  // bound for one card through every fault

  void SetUp() override;
  void TearDown() override;
  // How long the device model takes to print a card.
  virtual int PrintMs() const { return 0; }

  // `orvane print` of a two-sided card with magnetic track 2, in `copies`
  // copies. The program may stay to follow its job, so it is returned, not
  // waited for.
  ChildProcess StartPrint(int copies = 1, const std::string& printer = kPrinter);
  // Waits until `jobs` jobs are queued and none is still being spooled.
  bool WaitQueued(int jobs);
  // `orvane spool-worker` for the printer.
  ChildProcess StartWorker(const std::string& printer = kPrinter);
  // SIGKILL to a worker StartWorker started, as `kill -9` of it does;
  // returns once its despooler, which dies with it, has let go of the queue
  // (a worker started before that would find the queue taken and leave).
  void KillWorker(ChildProcess& worker);
  // Installs another printer as the installer does; false with the reason.
  static bool Install(const std::string& printer, const std::string& port, std::string* error);
  QueueState Queue() { return QueueOf(kPrinter); }
  // A stored printer-data value as text (without its NUL); empty when none.
  std::string Stored(const std::string& value);
  void Forget(const std::string& value);
  // The one card printed is the whole two-sided card with its track.
  void ExpectTheWholeCard();
  // Each of the `cards` cards printed is whole, and no other was printed.
  void ExpectWholeCards(int cards);
  // The program that starts despoolers (ORVANE_SPOOL_WORKER): "none" keeps
  // jobs queued until the test starts one itself.
  static void SpoolWorkerFromNowOn(const std::string& program);
  static std::string Orvane();
  // The printer's log: what the despoolers and the monitor did.
  static std::string PrinterLog();
  std::string Path(const std::string& name) const { return home_.path() + "/" + name; }

  testing_support::TempHome home_;
  std::unique_ptr<SimProcess> sim_;

 private:
  std::string old_worker_;
  bool had_worker_ = false;
  int runs_ = 0;
};

}  // namespace e2e
