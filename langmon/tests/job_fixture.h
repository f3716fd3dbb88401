// A document open on a port, and a spooler loop that feeds it buffers the way
// the despooler does: the rest of a buffer again while less was consumed.
#pragma once

#include "langmon/entry/port_list.h"
#include "langmon/monitor/port_hooks.h"
#include "langmon/tests/port_fixture.h"
#include "langmon/tests/spooler_loop.h"
#include "langmon/tests/stream_builder.h"

namespace langmon::testing {

class JobFixture : public PortFixture {
 protected:
  void StartJob(int shift = 0) {
    IdlePrinter(shift);
    port = Open();
    ASSERT_TRUE(StartDoc(port));
    fake.ClearWritten();
    start_sleeps = clock.Sleeps().size();
  }

  bool Feed(std::vector<Stream>& buffers, int max_idle = 100) {
    return FeedBuffers(port, buffers, max_idle);
  }

  // Sleeps since the document started.
  std::vector<DWORD> JobSleeps() const {
    auto all = clock.Sleeps();
    return std::vector<DWORD>(all.begin() + static_cast<long>(start_sleeps), all.end());
  }

  CMonitor& Hooks() { return *ValidPort(port)->hooks; }

  HANDLE port = nullptr;
  std::size_t start_sleeps = 0;
};

// Cuts a stream into buffers at the given offsets.
inline std::vector<Stream> Cut(const Stream& s, std::vector<std::size_t> at) {
  std::vector<Stream> out;
  std::size_t from = 0;
  at.push_back(s.size());
  for (std::size_t to : at) {
    out.emplace_back(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(to));
    from = to;
  }
  return out;
}

}  // namespace langmon::testing
