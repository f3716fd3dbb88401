// `orvane install`, `orvane printer add` and `orvane sim stop` as users run
// them, several at once where users would: the built program against a
// fresh state directory, printers on file ports.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/shell/shell.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "testing/temp_home.h"

namespace {

// The result of one program run. status stays -1 when Finish waited for no process, as when it is
// given pid 0 to read the log of a run started elsewhere; output is the whole log file of that
// run.
struct ProgramRun {
  int status = -1;
  std::string output;
};

class InstallCommand : public ::testing::Test {
 protected:
  // Both variables are set in this process before any run, so every program the test starts
  // inherits them. Only the worker variable is removed again in TearDown; an ORVANE_HOME set by a
  // test is left as it is.
  void SetUp() override {
    // No dialog: the profile utility detects the ribbon instead of asking.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("ORVANE_SPOOL_WORKER", "none", 1);
  }
  void TearDown() override { ::unsetenv("ORVANE_SPOOL_WORKER"); }

  // Sends the program's output to the log numbered by the current runs_ but does not advance
  // runs_. A caller that starts several runs at once must increment it after each start, so that
  // every run gets its own log.
  pid_t Start(const std::vector<std::string>& args) {
    const std::string log = Log(runs_);
    return platform::shell::StartProgram(testing_support::BuildDir() + "/bin/orvane", args,
                                         {false, log});
  }
  // A pid of zero or less skips the wait and only reads the log, so run must be the number that
  // was current when that process was started; a missing log reads as empty output.
  ProgramRun Finish(pid_t pid, int run) {
    ProgramRun r;
    if (pid > 0) platform::shell::WaitForProgram(pid, 120000, &r.status);
    std::ifstream in(Log(run));
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }
  ProgramRun Orvane(const std::vector<std::string>& args) {
    // The run number is taken before the start and runs_ is advanced after it, so sequential calls
    // write run-0.txt, run-1.txt and so on.
    const int run = runs_;
    const pid_t pid = Start(args);
    ++runs_;
    return Finish(pid, run);
  }
  // Run 2 logs to logs_ + "/run-2.txt".
  std::string Log(int run) const { return logs_ + "/run-" + std::to_string(run) + ".txt"; }
  // Port("desk") gives "file:" followed by logs_ + "/desk.prn", a file port inside the log
  // directory.
  std::string Port(const std::string& name) const { return "file:" + logs_ + "/" + name + ".prn"; }

  // The printer's port, or empty when there is no such printer.
  static std::string PortOf(const std::string& printer) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return {};
    DWORD needed = 0;
    // The first call only asks for the size of the level-2 record; when needed stays 0, the port
    // is left empty.
    GetPrinterA(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed);
    std::string port;
    if (needed && GetPrinterA(h, 2, info.data(), needed, &needed))
      port = reinterpret_cast<PRINTER_INFO_2A*>(info.data())->pPortName;
    ClosePrinter(h);
    return port;
  }
  // Whether a value is stored for the printer.
  static bool HasValue(const std::string& printer, const char* name) {
    HANDLE h = nullptr;
    if (!OpenPrinterA(printer.c_str(), &h, nullptr)) return false;
    BYTE data[4096];
    DWORD type = 0, needed = 0;
    // The buffer holds 4096 bytes, so a larger value makes the call fail and reads as not stored.
    const bool found = GetPrinterDataA(h, name, &type, data, sizeof data, &needed) == ERROR_SUCCESS;
    ClosePrinter(h);
    return found;
  }
  // Set-up counts as finished when the printer exists with a port and the OrvaneSetUpPending value
  // is absent.
  static bool SetUpFinished(const std::string& printer) {
    return !PortOf(printer).empty() && !HasValue(printer, "OrvaneSetUpPending");
  }

  testing_support::TempHome home_;
  // Outside the state directory, which some tests remove.
  testing_support::TempHome logs_home_;
  // Initialised from logs_home_, which must stay declared above this member so that it is
  // constructed first.
  std::string logs_ = logs_home_.path();
  int runs_ = 0;
};

TEST_F(InstallCommand, InstallsAtTheSameMomentAllFinish) {
  ::setenv("ORVANE_HOME", home_.path().c_str(), 1);
  // "A" appears twice, so two runs install the same printer at the same moment.
  const std::vector<std::string> printers = {"A", "B", "A", "C"};
  std::vector<pid_t> pids;
  for (const auto& p : printers)
    pids.push_back(Start({"install", "--printer", p, "--port", Port(p)})), ++runs_;
  for (std::size_t i = 0; i < pids.size(); ++i) {
    const ProgramRun r = Finish(pids[i], static_cast<int>(i));
    EXPECT_EQ(r.status, 0) << printers[i] << ": " << r.output;
    // No run may report the state as in use, whichever order the runs finish in.
    EXPECT_EQ(r.output.find("in use"), std::string::npos) << r.output;
  }
  // The four runs yield only three distinct printers.
  for (const char* p : {"A", "B", "C"}) {
    EXPECT_EQ(PortOf(p), Port(p)) << p;
    EXPECT_TRUE(SetUpFinished(p)) << p << " was left half-installed";
  }
}

TEST_F(InstallCommand, ARunStoppedBeforeTheSetUpIsFinishedByTheNext) {
  ::setenv("ORVANE_HOME", home_.path().c_str(), 1);
  // What a run killed after adding the printer leaves: the printer without
  // its profile and ribbon, marked as not set up.
  install::InstallOptions options;
  // Installed in-process with apply_profile false, which stops before the profile and ribbon step
  // and reports setup_pending.
  options.printer_name = "Desk";
  options.port = Port("desk");
  options.apply_profile = false;
  std::string error;
  install::InstallReport report;
  ASSERT_TRUE(install::InstallPrinter(
      install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, &report, &error))
      << error;
  ASSERT_TRUE(report.setup_pending);

  // The next command-line run must see the pending mark and complete the set-up.
  ProgramRun again = Orvane({"install", "--printer", "Desk", "--port", Port("desk")});
  ASSERT_EQ(again.status, 0) << again.output;
  EXPECT_NE(again.output.find("Finished installing printer \"Desk\""), std::string::npos)
      << again.output;
  EXPECT_NE(again.output.find("Ribbon set to"), std::string::npos) << again.output;
  EXPECT_TRUE(SetUpFinished("Desk"));

  // A third run finds nothing left to do.
  ProgramRun third = Orvane({"install", "--printer", "Desk", "--port", Port("desk")});
  EXPECT_EQ(third.status, 0) << third.output;
  EXPECT_NE(third.output.find("Already installed printer \"Desk\""), std::string::npos)
      << third.output;
  EXPECT_NE(third.output.find("nothing changed"), std::string::npos) << third.output;
}

TEST_F(InstallCommand, ARunOnAnotherPortMovesThePrinterAndSaysSo) {
  ::setenv("ORVANE_HOME", home_.path().c_str(), 1);
  // The printer starts on port one. The cases then run in order, and the second relies on the move
  // made by the first.
  ASSERT_EQ(Orvane({"install", "--printer", "Desk", "--port", Port("one")}).status, 0);
  struct Case {
    std::vector<std::string> args;
    std::string says, port;
  };
  const Case cases[] = {
      {{"--port", Port("two")},
       "Moved printer \"Desk\" from port " + Port("one") + " to port " + Port("two"),
       Port("two")},
      // Without --port the printer stays where it is.
      {{},
       "Already installed printer \"Desk\" on port " + Port("two") + "; nothing changed",
       Port("two")},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"install", "--printer", "Desk"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun r = Orvane(args);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    EXPECT_EQ(PortOf("Desk"), c.port);
  }
  // The old port is removed once no printer uses it.
  EXPECT_FALSE(platform::spooler::FindPort(Port("one"))) << "the unused old port stays behind";
}

// The co-installer sets up the driver's first printer: a new device beside
// it would have that printer's settings overwritten, so it is refused.
TEST_F(InstallCommand, ANewDeviceBesideAnotherPrinterIsRefusedAndChangesNothing) {
  // Desk becomes the driver's first printer, so --new-device applies to it.
  ASSERT_EQ(Orvane({"install", "--printer", "Desk", "--port", Port("desk"), "--new-device"}).status,
            0);
  ASSERT_TRUE(SetUpFinished("Desk"));
  const ProgramRun refused =
      Orvane({"install", "--printer", "Lobby", "--port", Port("lobby"), "--new-device"});
  // The refusal exits with status 2, and Lobby must not have been added.
  EXPECT_EQ(refused.status, 2) << refused.output;
  EXPECT_NE(refused.output.find("orvane install: --new-device would set up \"Desk\", the "
                                "driver's first printer, not \"Lobby\""),
            std::string::npos)
      << refused.output;
  EXPECT_EQ(PortOf("Lobby"), "");
  // --new-device for the first printer itself still succeeds.
  const ProgramRun again = Orvane({"install", "--printer", "Desk", "--new-device"});
  EXPECT_EQ(again.status, 0) << again.output;
  // Lobby installs once --new-device is left out.
  const ProgramRun plain = Orvane({"install", "--printer", "Lobby", "--port", Port("lobby")});
  EXPECT_EQ(plain.status, 0) << plain.output;
  EXPECT_TRUE(SetUpFinished("Lobby"));
}

// A printer that cannot be asked leaves the profile's ribbon, which must not
// read as detected; a ribbon given on the command line needs no such word.
TEST_F(InstallCommand, TheRibbonOfAPrinterThatDidNotAnswerIsSaidToBeTheProfiles) {
  const ProgramRun detected = Orvane({"install", "--printer", "Desk", "--port", Port("desk")});
  EXPECT_EQ(detected.status, 0) << detected.output;
  // An install against a file port gets no answer from a printer, so the output must carry this
  // note.
  EXPECT_NE(detected.output.find(" (the printer did not answer: the profile's ribbon; orvane "
                                 "install --ribbon CODE sets another)\n"),
            std::string::npos)
      << detected.output;
  // When --ribbon is given, the line ends after the ribbon name, without the note.
  const ProgramRun chosen = Orvane({"install", "--printer", "Desk", "--ribbon", "KO"});
  EXPECT_NE(chosen.output.find("Ribbon set to KO - Premium Resin/Overlay\n"), std::string::npos)
      << chosen.output;
  // Without --port the printer stays on its file: the device model is not
  // started for it.
  EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("ORVANE_HOME")) + "/sim/sim.pid"));
}

TEST_F(InstallCommand, AnOrderAddressGivenAgainIsSaidToBeSet) {
  ASSERT_EQ(Orvane({"install", "--printer", "Desk", "--port", Port("desk")}).status, 0);
  // Setting an order address on an installed printer counts as a change.
  const ProgramRun r =
      Orvane({"install", "--printer", "Desk", "--order-url", "https://supplies.example/order"});
  EXPECT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(r.output.find("nothing changed"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("E-Order opens https://supplies.example/order\n"), std::string::npos)
      << r.output;
  // A run without --order-url keeps the stored address, so it reports that nothing changed.
  const ProgramRun same = Orvane({"install", "--printer", "Desk"});
  EXPECT_NE(same.output.find("; nothing changed"), std::string::npos) << same.output;
}

TEST_F(InstallCommand, PrinterAddWorksWithItsOwnDefaultDriver) {
  ::setenv("ORVANE_HOME", home_.path().c_str(), 1);
  // printer add installs without any driver option.
  const ProgramRun r = Orvane({"printer", "add", "--printer", "Lobby", "--port", Port("lobby")});
  ASSERT_EQ(r.status, 0) << r.output;
  EXPECT_EQ(PortOf("Lobby"), Port("lobby"));
  // A stored FormsCountSize value means the printer received its card list.
  EXPECT_TRUE(HasValue("Lobby", "FormsCountSize")) << "no card list";
  EXPECT_TRUE(SetUpFinished("Lobby"));
  const ProgramRun again =
      Orvane({"printer", "add", "--printer", "Lobby", "--port", Port("lobby")});
  // A second add of the same name fails with status 1 instead of reusing the printer.
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("exists"), std::string::npos) << again.output;
}

TEST_F(InstallCommand, StateIsPrivateAndAFileTheUserNamesKeepsTheUmask) {
  // The state directory does not exist yet: the program makes it, with
  // its folders for logs, locks and spooled jobs.
  const std::string state = home_.path() + "/state";
  ::setenv("ORVANE_HOME", state.c_str(), 1);
  // The umask is 022 for both runs. It is restored before the assertions, so a failed ASSERT
  // cannot leave it changed for later tests.
  const mode_t umask_before = ::umask(022);
  const ProgramRun added =
      Orvane({"printer", "add", "--printer", "Lobby", "--port", Port("lobby")});
  // The output file lies outside the state directory, so it follows the umask: a file created with
  // the usual 0666 ends as 0644.
  const std::string to_file = logs_ + "/card.prn";
  const ProgramRun printed =
      Orvane({"print", "--printer", "Lobby", "--to-file", to_file, PRINT_TESTDATA "/red_blue.png"});
  ::umask(umask_before);
  ASSERT_EQ(added.status, 0) << added.output;
  ASSERT_EQ(printed.status, 0) << printed.output;
  auto mode = [](const std::string& path) {
    struct stat st {};
    // Gives 07777 when stat fails, a value that matches neither expected mode, so a missing path
    // fails the check.
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 07777u;
  };
  EXPECT_EQ(mode(state), 0700u);
  // Every directory below the state directory, not only the top one, must be 0700.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(state))
    if (entry.is_directory()) {
      EXPECT_EQ(mode(entry.path().string()), 0700u) << entry.path();
    }
  EXPECT_EQ(mode(to_file), 0644u);
}

TEST_F(InstallCommand, SimStopLeavesAnotherProcessWithTheStalePidAlone) {
  ::setenv("ORVANE_HOME", home_.path().c_str(), 1);
  // A child waiting in pause() stands for an unrelated process whose pid is left behind in the
  // sim's pid file.
  const pid_t other = ::fork();
  if (other == 0) {
    ::pause();
    ::_exit(0);
  }
  ASSERT_GT(other, 0);
  std::filesystem::create_directories(home_.path() + "/sim");
  std::ofstream(home_.path() + "/sim/sim.pid") << other << "\n";

  // sim stop must treat the pid as stale, remove the file and still exit 0.
  const ProgramRun stop = Orvane({"sim", "stop"});
  EXPECT_EQ(stop.status, 0) << stop.output;
  const ProgramRun status = Orvane({"sim", "status"});
  EXPECT_NE(status.output.find("not running"), std::string::npos) << status.output;
  int wstatus = 0;
  // With WNOHANG, a result of 0 means the child has not changed state, so no signal killed or
  // stopped it.
  EXPECT_EQ(::waitpid(other, &wstatus, WNOHANG), 0) << "the unrelated process was signalled";
  EXPECT_FALSE(std::filesystem::exists(std::string(std::getenv("ORVANE_HOME")) + "/sim/sim.pid"));
  ::kill(other, SIGKILL);
  ::waitpid(other, &wstatus, 0);
}

// The commands on a file system that is really full: a small tmpfs mounted
// in a mount namespace of a child process, so nothing outside sees it.
// Skipped where this process may not make one.
TEST_F(InstallCommand, OnAFullDiskReadsWorkAndNothingIsCalledDamaged) {
  // The disk directory lies under logs_, outside any state directory.
  const std::string disk = logs_ + "/disk", home = disk + "/home";
  std::filesystem::create_directories(disk);
  // Each read pairs its arguments with text its output must contain; jobs expects the empty
  // string, which find matches in any output.
  struct Read {
    std::vector<std::string> args;
    std::string shows;
  };
  // (`orvane status` reads the same way, but waits out a file port's
  // silence first.)
  const Read reads[] = {{{"printer", "list"}, "Desk"}, {{"jobs"}, ""}};
  // The child makes the mount namespace, so neither the parent nor other tests ever see the tmpfs.
  const pid_t child = ::fork();
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    // A caller without root needs a user namespace as well; exit 77 tells the parent the namespace
    // could not be made.
    if (::unshare(CLONE_NEWNS | (uid == 0 ? 0 : CLONE_NEWUSER)) != 0) ::_exit(77);
    if (uid != 0) {
      // An unprivileged process must deny setgroups before it writes gid_map. Each map makes root
      // inside the namespace stand for the caller's own uid or gid.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    // Marking all mounts private first keeps the tmpfs from propagating back into the parent's
    // namespace.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=4m") != 0)
      ::_exit(77);
    ::setenv("ORVANE_HOME", home.c_str(), 1);
    // The child's runs_ starts from the parent's value of 0, so this install logs to run-0.txt.
    // That log is under logs_, not on the tmpfs, so the parent can read it.
    if (Orvane({"install", "--printer", "Desk", "--port", Port("desk")}).status != 0) ::_exit(1);
    // Fill the disk to its last byte.
    std::ofstream fill(disk + "/fill", std::ios::binary);
    const std::string block(4096, 'x');
    // The loop ends at the first write that fails, which happens once the 4 MB tmpfs is full.
    while (fill.write(block.data(), block.size())) {
    }
    int failed = 0;
    // Each failed read sets its own bit: if only jobs fails, the mask is 2 and the child exits 12.
    // Status 1 stays reserved for a failed install.
    for (std::size_t i = 0; i < std::size(reads); ++i)
      if (Orvane(reads[i].args).status != 0) failed |= 1 << i;
    ::_exit(failed ? 10 + failed : 0);
  }
  int wstatus = 0;
  ASSERT_EQ(::waitpid(child, &wstatus, 0), child);
  ASSERT_TRUE(WIFEXITED(wstatus));
  // An exit status of 77 from the child means no namespace or tmpfs could be made.
  if (WEXITSTATUS(wstatus) == 77) GTEST_SKIP() << "no mount namespace for a small tmpfs here";
  ASSERT_NE(WEXITSTATUS(wstatus), 1) << "the install before filling the disk failed";
  EXPECT_EQ(WEXITSTATUS(wstatus), 0) << "reads that failed: mask " << WEXITSTATUS(wstatus) - 10;
  // The child's runs: the install, then each read.
  runs_ = 1;
  // The parent's runs_ never advanced while the child ran, so setting it to 1 makes the loop read
  // the reads' logs as run-1 and run-2.
  for (const Read& read : reads) {
    // The child has already exited, so pid 0 makes Finish read only the log.
    const ProgramRun r = Finish(0, runs_++);
    EXPECT_NE(r.output.find(read.shows), std::string::npos) << read.args[0] << ": " << r.output;
    // Each read must report the full disk along with the state directory's path, and must not call
    // the state damaged.
    EXPECT_NE(r.output.find("is full: nothing was lost"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(home), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("damaged"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("move it aside"), std::string::npos) << r.output;
  }
}

}  // namespace
