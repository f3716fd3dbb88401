// The write loop against spoolers that take a buffer in pieces or fail.
#include "common/printer/raw_write.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// A fake WritePrinter: accepts at most `chunk` bytes per call, fails on call
// number `fail_on` (0: never) and reports `zero_on` as a call that wrote
// nothing.
struct FakeSpool {
  std::size_t chunk = 0;
  int fail_on = 0;
  int zero_on = 0;
  int calls = 0;
  std::vector<BYTE> received;
};
FakeSpool* g_spool = nullptr;

BOOL FakeWrite(HANDLE, const void* data, DWORD size, DWORD* written) {
  FakeSpool& s = *g_spool;
  ++s.calls;
  *written = 0;
  if (s.calls == s.fail_on) return FALSE;
  if (s.calls == s.zero_on) return TRUE;
  DWORD take = s.chunk && size > s.chunk ? static_cast<DWORD>(s.chunk) : size;
  const auto* bytes = static_cast<const BYTE*>(data);
  s.received.insert(s.received.end(), bytes, bytes + take);
  *written = take;
  return TRUE;
}

struct WriteCase {
  const char* name;
  std::size_t size;
  std::size_t chunk;
  int fail_on;
  int zero_on;
  bool ok;
  int calls;
};

class WriteAllTest : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteAllTest, SendsEveryByteOnceInOrder) {
  const WriteCase& c = GetParam();
  std::vector<BYTE> data(c.size);
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<BYTE>(i * 7 + i / 256);
  FakeSpool spool;
  spool.chunk = c.chunk;
  spool.fail_on = c.fail_on;
  spool.zero_on = c.zero_on;
  g_spool = &spool;
  EXPECT_EQ(orvane::WriteAll(&FakeWrite, nullptr, data) != FALSE, c.ok);
  EXPECT_EQ(spool.calls, c.calls);
  if (c.ok) {
    EXPECT_EQ(spool.received, data);
  } else {
    // What was accepted before the failure is a prefix of the data, never a
    // repeat.
    ASSERT_LE(spool.received.size(), data.size());
    EXPECT_TRUE(std::equal(spool.received.begin(), spool.received.end(), data.begin()));
  }
  g_spool = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Spoolers, WriteAllTest,
                         ::testing::Values(WriteCase{"whole", 1000, 0, 0, 0, true, 1},
                                           WriteCase{"pieces_of_7", 1000, 7, 0, 0, true, 143},
                                           WriteCase{"one_byte", 300, 1, 0, 0, true, 300},
                                           WriteCase{"empty", 0, 0, 0, 0, true, 0},
                                           WriteCase{"fails_third", 100, 10, 3, 0, false, 3},
                                           WriteCase{"writes_nothing", 100, 10, 0, 2, false, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
