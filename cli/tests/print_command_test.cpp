// `orvane print` run as users run it: the built program, a fresh state
// directory with no printer, the real driver, and the stream it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_progress.h"
#include "cli/tests/orvane_run.h"
#include "e2e/child_process.h"
#include "e2e/sim_process.h"
#include "platform/base/byte_order.h"
#include "testing/temp_home.h"

namespace {

const std::string kImages = PRINT_TESTDATA;

using cli_test::Outcome;
using cli_test::ReadFile;

class PrintCommandTest : public ::testing::Test {
 protected:
  // fontconfig keeps its configuration for the life of the program; a
  // sanitizer build of the program must not count that as a leak.
  void SetUp() override { ::setenv("LSAN_OPTIONS", "suppressions=" PRINT_LSAN_SUPPRESSIONS, 1); }

  Outcome Print(std::vector<std::string> args) {
    args.insert(args.begin(), "print");
    return Orvane(std::move(args));
  }
  Outcome Orvane(std::vector<std::string> args) { return cli_test::RunOrvane(std::move(args)); }
  static std::string Read(const std::string& path) { return ReadFile(path); }
  // Whether the bytes are nothing but whole blocks: "\x1B_00", a big-endian
  // length, that many bytes. Returns the number of blocks, 0 if not.
  static int Blocks(const std::string& stream) {
    std::size_t at = 0;
    int blocks = 0;
    while (at < stream.size()) {
      if (stream.size() - at < 8 || stream.compare(at, 4, "\x1B_00") != 0) return 0;
      const auto* p = reinterpret_cast<const std::uint8_t*>(stream.data() + at + 4);
      const std::size_t length = platform::LoadBE32(p);
      if (length > stream.size() - at - 8) return 0;
      at += 8 + length;
      ++blocks;
    }
    return blocks;
  }

  testing_support::TempHome home_;
  std::string out_ = home_.path() + "/card.bin";
};

TEST_F(PrintCommandTest, PrintsACardStreamWithoutAnInstalledPrinter) {
  const Outcome one = Print({"--to-file", out_, kImages + "/red_blue.png"});
  ASSERT_EQ(one.status, 0) << one.err;
  const std::string single = Read(out_);
  EXPECT_GT(Blocks(single), 2) << "not a card stream";

  // Repeatable options take one value each, so both images stay images.
  const Outcome two =
      Print({"--to-file", out_, "--track2", "123", "--set", "dmCopies=1", "--text", "40,40,14,Name",
             kImages + "/red_blue.png", kImages + "/red_blue.jpg"});
  ASSERT_EQ(two.status, 0) << two.err;
  const std::string both = Read(out_);
  EXPECT_GT(Blocks(both), Blocks(single));
  const std::string track2 = std::string("\x1B\x00\x02m2", 5);
  EXPECT_NE(both.find(track2), std::string::npos) << "track 2 command missing";
  EXPECT_EQ(single.find(track2), std::string::npos);

  // A landscape card is drawn on the driver's landscape surface.
  const Outcome landscape =
      Print({"--to-file", out_, "--landscape", kImages + "/red_blue_then_green.pdf"});
  ASSERT_EQ(landscape.status, 0) << landscape.err;
  EXPECT_GT(Blocks(Read(out_)), 2);

  // Ordinary text is drawn by the engine into the card's panels.
  const Outcome text =
      Print({"--to-file", out_, "--text", "40,40,14,Name, First", kImages + "/red_blue.png"});
  ASSERT_EQ(text.status, 0) << text.err;
  const std::string named = Read(out_);
  EXPECT_GT(Blocks(named), 2);
  EXPECT_NE(named, single);
}

// Reaps every process left to this one (a child subreaper): programs a
// command started detached come back here once the command has ended. Waits
// for them to end, at most a minute in all.
int ReapAdoptedPrograms() {
  int reaped = 0;
  for (int tries = 0; tries < 6000; ++tries) {
    const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
    if (pid < 0) break;  // no child left
    if (pid > 0) {
      ++reaped;
      continue;
    }
    ::usleep(10000);
  }
  return reaped;
}

TEST_F(PrintCommandTest, OnlyAUsersPrinterStartsTheDocumentPrograms) {
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  // The printer made for the command goes with it: nobody to watch it.
  const Outcome made = Print({"--to-file", out_, kImages + "/red_blue.png"});
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(ReapAdoptedPrograms(), 0);

  const Outcome install =
      Orvane({"install", "--printer", "Desk", "--port", "file:" + home_.path() + "/desk.out"});
  ASSERT_EQ(install.status, 0) << install.err;
  ReapAdoptedPrograms();
  // A user's printer gets its status monitor and both toolbox checks.
  const Outcome desk = Print({"--printer", "Desk", "--to-file", out_, kImages + "/red_blue.png"});
  ASSERT_EQ(desk.status, 0) << desk.err;
  EXPECT_EQ(ReapAdoptedPrograms(), 3);
}

TEST_F(PrintCommandTest, WithoutAPrinterCommandsSayHowToInstallOne) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"print", kImages + "/red_blue.png"}, {"status"}, {"jobs"}}) {
    const Outcome run = Orvane(args);
    EXPECT_EQ(run.status, 1) << args[0] << ": " << run.err;
    EXPECT_NE(run.err.find("no printer is installed; `orvane install` installs one"),
              std::string::npos)
        << args[0] << ": " << run.err;
  }
}

TEST_F(PrintCommandTest, UsesTheChosenPrinterAndSendsPassThroughData) {
  const Outcome install =
      Orvane({"install", "--printer", "Desk", "--port", "file:" + home_.path() + "/desk.out"});
  ASSERT_EQ(install.status, 0) << install.err;
  const std::string data = home_.path() + "/pass.bin";
  std::ofstream(data, std::ios::binary) << "PASSDATA-123";
  const Outcome run = Print(
      {"--printer", "Desk", "--to-file", out_, "--passthrough", data, kImages + "/red_blue.png"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string stream = Read(out_);
  EXPECT_GT(Blocks(stream), 2);
  EXPECT_NE(stream.find("PASSDATA-123"), std::string::npos);

  const Outcome unknown =
      Print({"--printer", "Nope", "--to-file", out_, kImages + "/red_blue.png"});
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.err.find("\"Nope\""), std::string::npos) << unknown.err;
}

TEST_F(PrintCommandTest, BadInputStopsWithAClearMessageAndNoStream) {
  const struct {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{kImages + "/not_an_image.txt"}, 1, "not a PNG, JPEG or PDF"},
      {{kImages + "/missing.png"}, 1, "missing.png"},
      {{"--set", "nosuch=1", kImages + "/red_blue.png"}, 2, "nosuch"},
      {{"--set", "ribbonType=9", kImages + "/red_blue.png"}, 1, "accepts 0..5; it stays 1"},
      {{"--ribbon", "purple", kImages + "/red_blue.png"}, 2, "purple"},
      {{"--text", "1,2,big,Name", kImages + "/red_blue.png"}, 2, "X,Y,SIZE,TEXT"},
      {{"--pages", "3", kImages + "/red_blue_then_green.pdf"}, 1, "has no page 3"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--to-file", out_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome run = Print(args);
    EXPECT_EQ(run.status, c.status) << c.says << ": " << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_TRUE(Read(out_).empty()) << c.says;
  }
  EXPECT_NE(Print({"--bogus", kImages + "/red_blue.png"}).status, 0);
}

// TMPDIR set for the commands a test runs, as it was afterwards.
class ScopedTmpdir {
 public:
  explicit ScopedTmpdir(const std::string& dir) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", dir.c_str(), 1);
  }
  ~ScopedTmpdir() {
    if (old_)
      ::setenv("TMPDIR", old_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

// The temporary printer's folder goes with the command whether the card was
// made or not, and a state directory without printers gets no store.
TEST_F(PrintCommandTest, ATemporaryPrinterLeavesNothingBehind) {
  namespace fs = std::filesystem;
  const std::string tmp = home_.path() + "/tmp";
  fs::create_directory(tmp);
  ScopedTmpdir tmpdir(tmp);
  const struct {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"a card made", {"--to-file", out_}, 0},
      {"a file that cannot be written", {"--to-file", home_.path() + "/none/card.bin"}, 1},
      {"a setting refused", {"--to-file", out_, "--set", "ribbonType=9"}, 1},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back(kImages + "/red_blue.png");
    const Outcome run = Print(args);
    EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
    EXPECT_TRUE(fs::is_empty(tmp)) << c.what << ": " << fs::directory_iterator(tmp)->path();
    EXPECT_FALSE(fs::exists(home_.path() + "/state.db")) << c.what;
  }
  // A TMPDIR that is no folder is a clear error, not a crash.
  fs::remove(out_);
  ScopedTmpdir missing(home_.path() + "/none");
  const Outcome run = Print({"--to-file", out_, kImages + "/red_blue.png"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.err.find("cannot make a private state directory in " + home_.path() + "/none"),
            std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(out_));
}

// A folder left by a command that was killed is removed by the next one; a
// folder whose command still runs, and one being made, are not.
TEST_F(PrintCommandTest, ATemporaryPrinterClearsFoldersOfKilledCommands) {
  namespace fs = std::filesystem;
  const std::string tmp = home_.path() + "/tmp";
  fs::create_directory(tmp);
  auto folder = [&](const std::string& name, bool with_lock) {
    const std::string dir = tmp + "/" + name;
    fs::create_directory(dir);
    std::ofstream(dir + "/state.db") << "left";
    if (with_lock) std::ofstream(dir + "/owner.lock");
    return dir;
  };
  const std::string killed = folder("orvane-print-killed", true);
  const std::string running = folder("orvane-print-running", true);
  const std::string young = folder("orvane-print-young", false);
  const std::string other = folder("other-program", true);
  const int held = ::open((running + "/owner.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);  // its command is still at work

  Outcome run;
  {
    ScopedTmpdir tmpdir(tmp);
    run = Print({"--to-file", out_, kImages + "/red_blue.png"});
  }
  ::close(held);

  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(fs::exists(killed));
  EXPECT_TRUE(fs::exists(running + "/state.db"));
  EXPECT_TRUE(fs::exists(young + "/state.db"));
  EXPECT_TRUE(fs::exists(other + "/state.db"));
  std::size_t left = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tmp)) ++left;
  EXPECT_EQ(left, 3u) << "the command's own folder stayed";
}

// A run of cards from a file to the device model: every row once, a failed
// row reported without stopping the others, and a run started again (after
// the file was mended, or after a stop part way) printing only what is left.
TEST_F(PrintCommandTest, BatchPrintsEveryRowOnceAcrossRuns) {
  e2e::SimProcess sim(home_.path() + "/sim");
  ASSERT_TRUE(sim.ok());
  ASSERT_EQ(Orvane({"install", "--printer", "Badge", "--port", sim.port()}).status, 0);
  const std::string csv = home_.path() + "/cards.csv";
  const std::string png = kImages + "/red_blue.png", jpg = kImages + "/red_blue.jpg";
  auto write = [&](const std::vector<std::string>& rows) {
    std::ofstream out(csv, std::ios::binary);
    out << "front,back,track1,track2,track3,text\n";
    for (const auto& row : rows) out << row << "\n";
  };
  auto run = [&] { return Print({"--printer", "Badge", "--batch", csv}); };
  // A job leaves the queue once its bytes are sent; the model writes the
  // card's files a moment later.
  auto cards = [&](int expected) {
    e2e::WaitUntil([&] { return sim.CardFiles() >= expected; }, 10000);
    return sim.CardFiles();
  };
  const std::string one = png + ",,,111,,", three = jpg + "," + png + ",,,,\"10,10,12,Ann\"";
  write({one, "missing.png", three, one});

  Outcome first = run();
  EXPECT_EQ(first.status, 1) << first.err;
  EXPECT_NE(first.err.find("row 2 (line 3): cannot read " + home_.path() + "/missing.png"),
            std::string::npos)
      << first.err;
  EXPECT_NE(first.err.find("1 of 4 cards failed"), std::string::npos) << first.err;
  EXPECT_EQ(cards(3), 3) << "rows 1, 3 and 4 (the same as row 1, a card of its own)";

  Outcome again = run();
  EXPECT_EQ(again.status, 1) << again.err;
  EXPECT_EQ(cards(3), 3) << "printed rows are not printed again";

  // The failed row mended; a new row whose earlier run stopped while its
  // card was made, and one whose job left the queue before the run could
  // write that down.
  const std::string mended = png + ",,,222,,", started = jpg, queued = png + ",,,333,,";
  write({one, mended, three, one, started, queued});
  std::ofstream(csv + ".progress", std::ios::app)
      << "start " << cli::RowKey({jpg}, 0) << " 5\n"
      << "queued " << cli::RowKey({png, "", "", "333", "", ""}, 0) << " 6 999999\n";
  Outcome last = run();
  EXPECT_EQ(last.status, 1) << last.err;
  EXPECT_EQ(cards(4), 4) << "only the mended row";
  EXPECT_NE(last.err.find("row 5 (line 6): an earlier run stopped while making this card"),
            std::string::npos)
      << last.err;
  EXPECT_NE(last.err.find("1 of 6 cards failed"), std::string::npos) << last.err;

  // Several cards on the command line, a track for each.
  const Outcome fronts = Print(
      {"--printer", "Badge", "--front", png, "--front", jpg, "--track2", "71", "--track2", "72"});
  EXPECT_EQ(fronts.status, 0) << fronts.err;
  EXPECT_EQ(cards(6), 6);
  const Outcome mismatch = Print({"--printer", "Badge", "--front", png, "--front", jpg, "--back",
                                  png, "--back", jpg, "--back", png});
  EXPECT_EQ(mismatch.status, 2);
  EXPECT_NE(mismatch.err.find("--back is given 3 times for 2 fronts"), std::string::npos)
      << mismatch.err;
}

}  // namespace
