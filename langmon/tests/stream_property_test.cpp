// Whatever the stream and however the spooler cuts it, the monitor consumes
// no more than offered, finishes the job, and sends exactly the stream with
// every line shifted.
#include <gtest/gtest.h>

#include <random>

#include "langmon/tests/job_fixture.h"
#include "langmon/tests/reference_shifter.h"
#include "langmon/tests/stream_recipe.h"

namespace langmon::testing {
namespace {

using StreamProperty = JobFixture;

TEST_F(StreamProperty, RandomStreamsInRandomBuffers) {
  std::mt19937 random(20261216);
  const int shifts[] = {0, 3, -3, 17, -17, 400};
  int cases_with_blocks = 0;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> recipe(random() % 200);
    for (auto& b : recipe) b = static_cast<std::uint8_t>(random());
    Recipe r(recipe);
    const Stream stream = StreamFromRecipe(r);
    const int shift = shifts[round % 6];
    if (round == 0) {
      StartJob(shift);
    } else {
      IdlePrinter(shift);
      ASSERT_TRUE(StartDoc(port));
      fake.ClearWritten();
    }
    std::vector<Stream> buffers = Cut(stream, CutsFromRecipe(r, stream.size()));
    ASSERT_TRUE(Feed(buffers)) << "round " << round;
    ASSERT_TRUE(EndDocPort(port));
    ASSERT_EQ(fake.Unanswered(), ReferenceShift(stream, shift)) << "round " << round;
    if (stream.size() > 8 && stream[1] == 0x5F) ++cases_with_blocks;
  }
  EXPECT_GT(cases_with_blocks, 1000);
}

}  // namespace
}  // namespace langmon::testing
