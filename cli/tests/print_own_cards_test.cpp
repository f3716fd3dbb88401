// `orvane print` counts and lists the cards of its own job only, while
// other jobs print on the same device model before and after it.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "platform/shell/shell.h"
#include "testing/temp_home.h"

namespace {

const std::string kImages = PRINT_TESTDATA;

struct ProgramRun {
  int status = -1;
  std::string output;
};

class PrintOwnCards : public ::testing::Test {
 protected:
  void TearDown() override { Orvane({"sim", "stop"}); }

  ProgramRun Orvane(const std::vector<std::string>& args) {
    const std::string log = home_.path() + "/run-" + std::to_string(runs_++) + ".txt";
    ProgramRun r;
    pid_t pid = platform::shell::StartProgram(testing_support::BuildDir() + "/bin/orvane", args,
                                              {false, log});
    if (pid > 0) platform::shell::WaitForProgram(pid, 120000, &r.status);
    std::ifstream in(log);
    r.output.assign(std::istreambuf_iterator<char>(in), {});
    return r;
  }

  testing_support::TempHome home_;
  int runs_ = 0;
};

// The job named in a card's description.
long CardJob(const std::string& json_path) {
  std::ifstream in(json_path);
  auto card = nlohmann::json::parse(in, nullptr, false);
  return card.is_object() ? card.value("job", -1L) : -1;
}

TEST_F(PrintOwnCards, AnotherJobsCardIsNeitherCountedNorListed) {
  ASSERT_EQ(Orvane({"install"}).status, 0);
  ProgramRun other =
      Orvane({"print", "--no-wait", "--printer", "Orvane", kImages + "/red_blue.png"});
  ASSERT_EQ(other.status, 0) << other.output;
  ProgramRun mine = Orvane({"print", "--printer", "Orvane", kImages + "/red_blue.jpg"});
  ASSERT_EQ(mine.status, 0) << mine.output;
  EXPECT_NE(mine.output.find("Card printed on \"Orvane\""), std::string::npos) << mine.output;

  // Every picture listed is of one card, and that card is the job's own.
  const std::regex listed(R"((\S+/card-(\d{4}))-front\.png)");
  std::vector<std::string> cards;
  for (std::sregex_iterator it(mine.output.begin(), mine.output.end(), listed), end; it != end;
       ++it)
    cards.push_back((*it)[1]);
  ASSERT_EQ(cards.size(), 1u) << mine.output;
  const long job = CardJob(cards[0] + ".json");
  EXPECT_GT(job, 0) << "the model did not name the card's job";
  const std::string out = home_.path() + "/sim/out/";
  const long first = CardJob(out + "card-0001.json"), second = CardJob(out + "card-0002.json");
  EXPECT_NE(first, second) << "both cards were named for one job";
  EXPECT_TRUE(job == first || job == second);
}

}  // namespace
