// Input: byte 0 picks the line shift, bytes 1-4 seed the buffer cuts, the
// rest is a recipe for the stream. Checks: WritePort never reports more than
// offered, every buffer is finished, the document ends, and the port sees
// the stream with every line shifted exactly as the reference says.
#include <cstdint>
#include <cstdlib>
#include <random>
#include <span>

#include "langmon/entry/entry_points.h"
#include "langmon/tests/fake_port_monitor.h"
#include "langmon/tests/fake_spooler.h"
#include "langmon/tests/reference_shifter.h"
#include "langmon/tests/spooler_loop.h"
#include "langmon/tests/stream_recipe.h"
#include "platform/base/clock.h"

namespace {

using namespace langmon;
using namespace langmon::testing;

// One per input: the fakes record every call and value they are given, so a
// world that outlived its input would grow for as long as the campaign runs.
struct World {
  explicit World(int shift) {
    fake.Answer("Nr", "ERR:0,0,0,0,0,1,");
    fake.Answer("NR", "Ribbon Info:P,O,G,T,M,85,");
    fake.Answer(
        "NE", "EEprom Settings:0,0,0," + std::to_string(shift) + ",0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,");
    MONITOR table = fake.table();
    std::u16string name = u"FUZZ1", printer = u"Orvane";
    if (!OpenPortEx(name.data(), printer.data(), &port, &table)) std::abort();
  }
  ~World() {
    if (!ClosePort(port)) std::abort();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  FakePortMonitor fake;
  FakeSpooler spooler;
  platform::ManualClock clock;
  platform::ScopedClock scoped{clock};
  HANDLE port = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 5) return 0;
  static const int kShifts[] = {0, 1, 3, -3, 17, -17, 383, -384, 800};
  const int shift = kShifts[data[0] % 9];
  std::minstd_rand cuts_random(data[1] | (data[2] << 8) | (data[3] << 16) | (data[4] << 24));
  Recipe recipe(std::span(data + 5, size - 5));
  const Stream stream = StreamFromRecipe(recipe);

  std::vector<Stream> buffers;
  for (std::size_t at = 0; at < stream.size();) {
    const std::size_t n = std::min<std::size_t>(1 + cuts_random() % 2000, stream.size() - at);
    buffers.emplace_back(stream.begin() + static_cast<long>(at),
                         stream.begin() + static_cast<long>(at + n));
    at += n;
  }

  World world(shift);
  if (!StartDocPort(world.port, nullptr, 1, 1, nullptr)) std::abort();
  world.fake.ClearWritten();
  if (!FeedBuffers(world.port, buffers)) std::abort();
  if (!EndDocPort(world.port)) std::abort();
  if (world.fake.Unanswered() != ReferenceShift(stream, shift)) std::abort();
  return 0;
}
