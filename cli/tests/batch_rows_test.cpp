// The cards of a batch run and the progress file that lets a stopped run go
// on: rows from a file and from the command line, the keys rows are known
// by, and what a progress file left by an earlier run says.
#include "cli/batch_rows.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "cli/batch_progress.h"
#include "testing/temp_home.h"

namespace cli {
namespace {

TEST(BatchRowsTest, RowsFromAFileKeepTheirColumnsAndProblems) {
  const std::string text =
      "Front,Back,Track1,Track2,Track3,Text\n"
      "ann.png,back.png,ANN,123,,\"10,20,12,Ann Lee\n10,60,8,Sales\"\n"
      ",back.png\n"
      "/abs/lee.png\n"
      "a,b,c,d,e,f,g\n";
  std::vector<BatchRow> rows;
  std::string error;
  ASSERT_TRUE(RowsFromCsv(text, "/cards", &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].number, 1);
  EXPECT_EQ(rows[0].line, 2);
  // Relative image names are joined to the given folder; "/abs/lee.png" stays as it is.
  EXPECT_EQ(rows[0].front, "/cards/ann.png");
  EXPECT_EQ(rows[0].back, "/cards/back.png");
  EXPECT_EQ(rows[0].tracks[0], "ANN");
  EXPECT_EQ(rows[0].tracks[1], "123");
  // Each line of the Text field becomes one text entry.
  EXPECT_EQ(rows[0].texts, (std::vector<std::string>{"10,20,12,Ann Lee", "10,60,8,Sales"}));
  EXPECT_TRUE(rows[0].problem.empty());
  EXPECT_EQ(rows[1].line, 4);
  EXPECT_EQ(rows[1].problem, "it has no front image");
  EXPECT_EQ(rows[2].front, "/abs/lee.png");
  EXPECT_TRUE(rows[2].problem.empty());
  // Rows with a problem are still returned, one per record, so four come back from five lines.
  EXPECT_NE(rows[3].problem.find("7 fields"), std::string::npos);

  // A file with only a header gives no rows, and a CSV error comes back with its line.
  EXPECT_FALSE(RowsFromCsv("front,back\n", "/", &rows, &error));
  EXPECT_EQ(error, "there is no row to print");
  EXPECT_FALSE(RowsFromCsv("a\n\"b\n", "/", &rows, &error));
  EXPECT_EQ(error, "line 2: a quoted field that is never closed");
}

TEST(BatchRowsTest, KeysFollowTheRowNotItsPlace) {
  std::vector<BatchRow> before, after;
  std::string error;
  ASSERT_TRUE(RowsFromCsv("a.png,,1\nb.png,,2\nb.png,,2\n", "/", &before, &error));
  // A row mended and one added above the others.
  ASSERT_TRUE(RowsFromCsv("new.png\na.png,,1\nb.png,,2\nb.png,,2\n", "/", &after, &error));
  // The row added on top moves the others down by one, and their keys still match the earlier
  // ones.
  EXPECT_EQ(after[1].key, before[0].key);
  EXPECT_EQ(after[2].key, before[1].key);
  EXPECT_EQ(after[3].key, before[2].key);
  // Identical rows are two cards.
  EXPECT_NE(before[1].key, before[2].key);
  // Field boundaries count.
  EXPECT_NE(RowKey({"ab", "c"}, 0), RowKey({"a", "bc"}, 0));
}

TEST(BatchRowsTest, FrontsTakeOneValueForAllOrOnePerCard) {
  const std::vector<std::string> fronts{"1.png", "2.png", "3.png"};
  // A list with no values leaves the track empty, a list with one value goes to every front, and a
  // list with one value per front goes to each in turn.
  std::vector<std::string> none[3], tracks[3] = {{}, {"A", "B", "C"}, {"all"}};
  std::vector<BatchRow> rows;
  std::string error;
  ASSERT_TRUE(RowsFromFronts(fronts, {"back.png"}, tracks, &rows, &error)) << error;
  ASSERT_EQ(rows.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(rows[i].front, fronts[i]);
    EXPECT_EQ(rows[i].back, "back.png");
    EXPECT_EQ(rows[i].tracks[0], "");
    EXPECT_EQ(rows[i].tracks[1], std::string(1, static_cast<char>('A' + i)));
    EXPECT_EQ(rows[i].tracks[2], "all");
  }
  // Two backs for three fronts match neither rule, so the call is refused.
  EXPECT_FALSE(RowsFromFronts(fronts, {"b1.png", "b2.png"}, none, &rows, &error));
  EXPECT_EQ(error, "--back is given 2 times for 3 fronts: give it once for all or once per front");
  tracks[0] = {"x", "y"};
  // The same count rule holds for the tracks.
  EXPECT_FALSE(RowsFromFronts(fronts, {}, tracks, &rows, &error));
  EXPECT_NE(error.find("--track1 is given 2 times"), std::string::npos) << error;
}

// Each test gets its own progress file path under a fresh TempHome.
class BatchProgressTest : public ::testing::Test {
 protected:
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  testing_support::TempHome home_;
  std::string path_ = home_.path() + "/cards.csv.progress";
  // Keys of two one-field rows, made as RowKey makes them for a file.
  const std::string a_ = RowKey({"a.png"}, 0), b_ = RowKey({"b.png"}, 0);
};

TEST_F(BatchProgressTest, AStoppedRunIsReadBackRowByRow) {
  std::string error;
  {
    BatchProgress progress;
    ASSERT_TRUE(progress.Open(path_, "Desk", &error)) << error;
    EXPECT_EQ(progress.Row(a_).state, RowState::kNew);
    ASSERT_TRUE(progress.Start(a_, 1, &error));
    ASSERT_TRUE(progress.Queued(a_, 1, 41, &error));
    ASSERT_TRUE(progress.Start(b_, 2, &error));
    ASSERT_TRUE(progress.Retry(b_, 2, &error));
    ASSERT_TRUE(progress.Done(a_, 1, &error));
  }
  // Each call appends one line in call order after the "batch" line that names the printer.
  EXPECT_EQ(Read(), "batch Desk\nstart " + a_ + " 1\nqueued " + a_ + " 1 41\nstart " + b_ +
                        " 2\nretry " + b_ + " 2\ndone " + a_ + " 1\n");
  // A crash cut the last line short: it goes, and the next entry starts a
  // line of its own.
  Write(Read() + "queued " + b_ + " 2 4");
  // Read back, the cut-short "queued" line is ignored: b_ stays kRetry, and a_ is kDone but keeps
  // job 41 from its queued line.
  BatchProgress progress;
  ASSERT_TRUE(progress.Open(path_, "Desk", &error)) << error;
  EXPECT_EQ(progress.Row(a_).state, RowState::kDone);
  EXPECT_EQ(progress.Row(a_).job, 41u);
  EXPECT_EQ(progress.Row(b_).state, RowState::kRetry);
  ASSERT_TRUE(progress.Queued(b_, 2, 42, &error));
  const std::string tail = "done " + a_ + " 1\nqueued " + b_ + " 2 42\n";
  // The file ends with the new entry right after "done", so the cut-short text no longer appears
  // there.
  EXPECT_EQ(Read().substr(Read().size() - tail.size()), tail);
}

TEST_F(BatchProgressTest, RefusesAFileItCannotTrust) {
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"another printer", "batch Other\n", "another printer"},
      {"not ours", "hello\n", "not a progress file"},
      {"not ours, one line", "hello", "not a progress file"},
      {"unknown entry", "batch Desk\nprinted " + RowKey({"x"}, 0) + " 1\n", "line 2"},
      {"bad key", "batch Desk\ndone 12#0 1\n", "line 2"},
      {"row zero", "batch Desk\ndone " + RowKey({"x"}, 0) + " 0\n", "line 2"},
      {"job too long", "batch Desk\nqueued " + RowKey({"x"}, 0) + " 1 12345678901\n", "line 2"},
      {"extra word", "batch Desk\ndone " + RowKey({"x"}, 0) + " 1 2\n", "line 2"},
  };
  for (const auto& c : cases) {
    Write(c.text);
    BatchProgress progress;
    std::string error;
    EXPECT_FALSE(progress.Open(path_, "Desk", &error)) << c.name;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
    // A refused file is not rewritten or cut short.
    EXPECT_EQ(Read(), c.text) << c.name << ": a refused file is left as it was";
  }
}

TEST_F(BatchProgressTest, OneRunAtATime) {
  std::string error;
  BatchProgress first, second;
  ASSERT_TRUE(first.Open(path_, "Desk", &error)) << error;
  // A second Open of the same file fails while the first object is still open.
  EXPECT_FALSE(second.Open(path_, "Desk", &error));
  EXPECT_NE(error.find("another run of this batch"), std::string::npos) << error;
}

}  // namespace
}  // namespace cli
