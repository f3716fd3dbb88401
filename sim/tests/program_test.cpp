// orvane-printer-sim as a program: its listener lines, ctl, the state file
// across runs, and a clean stop on SIGTERM.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/ports/fd_io.h"
#include "platform/ports/unique_fd.h"
#include "testing/temp_home.h"

// Passed to posix_spawn so each child runs with this process's environment.
extern char** environ;

namespace sim {
namespace {

using platform::ports::UniqueFd;

// A child process with its standard output on a pipe.
class Child {
 public:
  // pipe2 with O_CLOEXEC keeps both pipe ends out of the child except the write end dup2'd onto fd
  // 1. The parent's copy of the write end closes when write_end goes out of scope, so reads see
  // end of file once the child exits. If pipe2 fails, pid_ stays -1 and started() is false.
  explicit Child(std::vector<std::string> args) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) return;
    read_.reset(out[0]);
    UniqueFd write_end(out[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, write_end.get(), 1);
    std::vector<char*> argv;
    // argv points into the strings of args, which lives until the constructor returns and so
    // outlasts posix_spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // argv[0] is used as the path as it stands, with no PATH search.
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  // A child still running when a test fails is stopped here, so it does not outlive the test.
  ~Child() {
    if (pid_ > 0) Stop();
  }
  // One line of output, waiting at most 5 s in all.
  std::string Line() {
    // Up to 50 reads, matching the 5 s limit at 100 each; a read error ends the wait early.
    // Without a newline the whole buffer is returned and emptied, so nothing arriving gives "",
    // which Ctl takes as the end of output.
    for (int i = 0; i < 50 && buffer_.find('\n') == std::string::npos; ++i) {
      std::uint8_t b[256];
      auto r = platform::ports::ReadSome(read_.get(), b, 100);
      if (r.error != 0) break;
      buffer_.append(reinterpret_cast<char*>(b), r.bytes);
    }
    const auto nl = buffer_.find('\n');
    std::string line = buffer_.substr(0, nl);
    buffer_.erase(0, nl == std::string::npos ? buffer_.size() : nl + 1);
    return line;
  }
  // Exit code, or -1 when it did not exit normally.
  int Wait() {
    // pid_ is cleared before waiting, so the destructor never waits for or signals the same child
    // twice.
    int status = 0;
    const pid_t pid = pid_;
    pid_ = -1;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }
  // Sends SIGTERM; the tests expect a clean stop to exit with 0.
  int Stop() {
    ::kill(pid_, SIGTERM);
    return Wait();
  }
  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  UniqueFd read_;
  std::string buffer_;
};

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = testing_support::BuildDir() + "/bin/orvane-printer-sim";
    ASSERT_TRUE(std::filesystem::exists(program_))
        << program_ << " missing: build first, and run through ctest (it sets ORVANE_BUILD_DIR)";
  }
  std::string Path(const std::string& name) const { return home_.path() + "/" + name; }
  // TCP port 0 lets the system pick a free port; the test then checks that the listener line names
  // a real one.
  std::vector<std::string> Start() const {
    return {program_,           "--tcp",          "127.0.0.1:0", "--pty",     Path("lp0"),
            "--listen",         Path("sim.sock"), "--control",   Path("ctl"), "--state",
            Path("state.json"), "--out",          Path("out")};
  }
  // Runs "ctl" and returns its exit code and output.
  std::pair<int, std::string> Ctl(std::vector<std::string> request) {
    // Output is gathered line by line until the first empty line, so an empty line inside the
    // output would end it early.
    std::vector<std::string> args = {program_, "ctl", Path("ctl")};
    args.insert(args.end(), request.begin(), request.end());
    Child c(args);
    std::string out, line;
    while (!(line = c.Line()).empty()) out += line + "\n";
    return {c.Wait(), out};
  }

  testing_support::TempHome home_;
  std::string program_;
};

TEST_F(ProgramTest, ListensControlsKeepsStateAndStopsOnSigterm) {
  {
    Child sim(Start());
    ASSERT_TRUE(sim.started());
    // The four listener lines are expected in a fixed order: tcp, sim socket, pty, control.
    const std::string tcp = sim.Line();
    EXPECT_EQ(tcp.rfind("listening tcp 127.0.0.1:", 0), 0u) << tcp;
    EXPECT_NE(tcp.substr(24), "0");
    EXPECT_EQ(sim.Line(), "listening sim " + Path("sim.sock"));
    EXPECT_EQ(sim.Line().rfind("listening pty " + Path("lp0") + " -> /dev/pts/", 0), 0u);
    EXPECT_EQ(sim.Line(), "control " + Path("ctl"));
    EXPECT_TRUE(std::filesystem::is_symlink(Path("lp0")));
    using std::filesystem::perms;
    EXPECT_EQ(
        std::filesystem::status(Path("ctl")).permissions() & (perms::group_all | perms::others_all),
        perms::none);

    // Several settings can go in one call, and the reply is JSON; a bad value or an unknown key
    // makes ctl exit with 1.
    auto [code, out] = Ctl({"set", "serial=SIM-7", "hopper=3", "error=71"});
    EXPECT_EQ(code, 0);
    EXPECT_NE(out.find("\"serial\": \"SIM-7\""), std::string::npos) << out;
    EXPECT_NE(out.find("\"error\": 71"), std::string::npos) << out;
    EXPECT_EQ(Ctl({"set", "hopper=-1"}).first, 1);
    EXPECT_EQ(Ctl({"set", "nonsense=1"}).first, 1);
    EXPECT_NE(Ctl({"get"}).second.find("\"hopper\": 3"), std::string::npos);

    EXPECT_EQ(sim.Stop(), 0);
    // After the child exits, its "stopped" line is still waiting in the pipe to be read.
    EXPECT_EQ(sim.Line(), "stopped");
  }
  // A clean stop removes the pty link and the control socket.
  EXPECT_FALSE(std::filesystem::exists(Path("lp0")));
  EXPECT_FALSE(std::filesystem::exists(Path("ctl")));

  // The state survives the restart; the injected error does not.
  Child again(Start());
  // Reading the four listener lines waits until the restarted program is listening before ctl is
  // run.
  for (int i = 0; i < 4; ++i) again.Line();
  const std::string state = Ctl({"get"}).second;
  EXPECT_NE(state.find("\"serial\": \"SIM-7\""), std::string::npos) << state;
  EXPECT_NE(state.find("\"hopper\": 3"), std::string::npos) << state;
  EXPECT_NE(state.find("\"error\": 0"), std::string::npos) << state;
}

TEST_F(ProgramTest, RefusesToReplaceAFileThatIsNotItsOwn) {
  { std::ofstream(Path("precious")) << "keep"; }
  // An existing regular file given as the pty path must make the program exit with 1 and leave the
  // file's content alone.
  std::vector<std::string> args = {program_, "--pty", Path("precious")};
  Child sim(args);
  EXPECT_EQ(sim.Wait(), 1);
  std::ifstream in(Path("precious"));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "keep");
}

}  // namespace
}  // namespace sim
