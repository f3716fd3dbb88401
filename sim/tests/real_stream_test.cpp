// A card stream made by the real printing path (`orvane print --to-file`)
// printed by the model: both sides upright, and the magnetic tracks read
// back to the texts the encoder was given.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>

#include "sim/card_image.h"
#include "sim/tests/sim_test_util.h"
#include "testing/temp_home.h"

extern char** environ;

namespace sim {
namespace {

using namespace sim::testing;

int RunProgram(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// The same "L" as the hand-built test, as a picture of the imageable area.
Image Ell() {
  Image img{kAreaWidth, kAreaHeight, {}};
  img.rgb.assign(static_cast<std::size_t>(img.width) * img.height * 3, 255);
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (EllLevel(x, y) != 0) std::fill_n(img.At(x, y), 3, 0);
    }
  }
  return img;
}

// Prints the picture through `orvane print --to-file` with the extra
// arguments and feeds the stream to a model writing into dir.
class RealStream : public ::testing::Test {
 protected:
  void SetUp() override {
    orvane_ = testing_support::BuildDir() + "/bin/orvane";
    ASSERT_TRUE(std::filesystem::exists(orvane_))
        << orvane_ << " missing: build first, and run through ctest (it sets ORVANE_BUILD_DIR)";
    std::string error;
    ASSERT_TRUE(WritePng(Ell(), Path("ell.png"), error)) << error;
  }
  std::string Path(const std::string& name) const { return home_.path() + "/" + name; }

  void PrintThrough(Printer& p, std::vector<std::string> extra, bool both_sides) {
    std::vector<std::string> args = {orvane_, "print", "--to-file", Path("card.prn")};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(Path("ell.png"));
    if (both_sides) args.push_back(Path("ell.png"));
    ASSERT_EQ(RunProgram(args), 0);
    std::ifstream in(Path("card.prn"), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    // In the pieces a port would carry.
    for (std::size_t at = 0; at < bytes.size(); at += 1000) {
      p.Receive(std::span(bytes).subspan(at, std::min<std::size_t>(1000, bytes.size() - at)));
    }
    EXPECT_EQ(p.CurrentStatus().error, 0) << p.last_problem();
    EXPECT_EQ(p.state().card_count, 1);
  }
  nlohmann::json CardJson() const {
    std::ifstream json(Path("card-0001.json"));
    return nlohmann::json::parse(json);
  }

  testing_support::TempHome home_;
  std::string orvane_;
};

TEST_F(RealStream, TwoSidedCardComesOutUprightWithItsIsoTracks) {
  Printer p(PrinterState{}, {home_.path(), "", 0});
  PrintThrough(p, {"--track1", "ABC123", "--track2", "12345", "--track3", "999"}, true);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Ask(p, "N0"), "MAG:ABC123,12345,999,");
  const auto j = CardJson();
  EXPECT_EQ(j["flips"], 1);
  for (const auto& t : j["magnetic"]) EXPECT_EQ(t["format"], "ISO") << t.dump();
  for (const auto& t : j["magnetic"]) EXPECT_TRUE(t["valid"]) << t.dump();
  for (const char* side : {"front", "back"}) {
    ExpectUprightEll(Path(std::string("card-0001-") + side + ".png"), side);
  }
}

TEST_F(RealStream, JisTwoTrackReadsBack) {
  Printer p(PrinterState{}, {home_.path(), "", 0});
  PrintThrough(p, {"--set", "magEncodingMode=1", "--track2", "JIS-42"}, false);
  if (HasFatalFailure()) return;
  EXPECT_EQ(Ask(p, "N0"), "MAG:,JIS-42,,");
  const auto j = CardJson();
  ASSERT_EQ(j["magnetic"].size(), 1u);
  EXPECT_EQ(j["magnetic"][0]["format"], "JIS II");
  EXPECT_TRUE(j["magnetic"][0]["valid"]);
}

}  // namespace
}  // namespace sim
