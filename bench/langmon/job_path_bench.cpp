// Bytes of line data per second through WritePort, and memcpy of the same
// bytes for scale. The port monitor here only counts what it is given and
// answers every status poll at once; the manual clock makes the monitor's
// sleeps free, so what is measured is the monitor's own work.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "langmon/entry/entry_points.h"
#include "langmon/tests/fake_spooler.h"
#include "platform/base/byte_order.h"
#include "platform/base/clock.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Running total of every byte the fake port is given; Open hands out its address as the port
// handle.
std::size_t g_port_bytes = 0;
// Reply set by the last command write; Read hands it out once.
std::string g_answer;

BOOL Open(WCHAR*, HANDLE* port) {
  *port = &g_port_bytes;
  return TRUE;
}
BOOL Start(HANDLE, WCHAR*, DWORD, DWORD, BYTE*) { return TRUE; }
// Only a write starting 0x1B, 0 with 'N' as its fourth byte queues a reply: the settings reply
// when the fifth byte is 'E', the "ERR:" reply otherwise. Every write, command or not, is counted
// whole.
BOOL Write(HANDLE, BYTE* bytes, DWORD size, DWORD* written) {
  // A command asks for an answer; job data is only counted.
  if (size >= 5 && bytes[0] == 0x1B && bytes[1] == 0 && bytes[3] == 'N') {
    g_answer = bytes[4] == 'E' ? "EEprom Settings:0,0,0,3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,"
                               : "ERR:0,0,0,0,0,1,";
  }
  g_port_bytes += size;
  *written = size;
  return TRUE;
}
// At most size bytes are copied and the reply is then cleared, so a second read gets zero bytes
// and any part past size is dropped.
BOOL Read(HANDLE, BYTE* buffer, DWORD size, DWORD* read) {
  *read = static_cast<DWORD>(std::min<std::size_t>(size, g_answer.size()));
  std::memcpy(buffer, g_answer.data(), *read);
  g_answer.clear();
  return TRUE;
}
BOOL End(HANDLE) { return TRUE; }
BOOL Close(HANDLE) { return TRUE; }
// FALSE here means the monitor gets no printer data from the port.
BOOL Data(HANDLE, DWORD, WCHAR*, WCHAR*, DWORD, WCHAR*, DWORD, DWORD*) { return FALSE; }

// One card side: a panel block of 1016 line records.
Bytes CardStream(std::size_t* line_bytes) {
  Bytes content = {0x1B, 0x00, 0x02, 'C', '3', ',', '0', ',', '0', ',', '0', ';'};
  for (int line = 0; line < 1016; ++line) {
    content.push_back(0x8C);
    content.push_back(0);
    // The byte varies by line and column, wrapping in uint8_t, so the panel is not one repeated
    // value.
    for (int x = 0; x < 384; ++x) content.push_back(static_cast<std::uint8_t>(x * 7 + line));
  }
  *line_bytes = 1016 * 384;
  // 1016 records of 2 + 384 bytes plus the 12-byte command give 392188 bytes of content; with the
  // 8-byte header and its big-endian length the stream is 392196 bytes, of which line_bytes counts
  // only the 390144 pixel bytes.
  Bytes stream(8 + content.size());
  const std::uint8_t header[4] = {0x1B, 0x5F, 0x30, 0x30};
  std::memcpy(stream.data(), header, 4);
  platform::StoreBE32(stream.data() + 4, static_cast<std::uint32_t>(content.size()));
  std::memcpy(stream.data() + 8, content.data(), content.size());
  return stream;
}

void BM_JobPath(benchmark::State& state) {
  platform::ManualClock clock;
  platform::ScopedClock scoped(clock);
  langmon::testing::FakeSpooler spooler;
  MONITOR table{};
  table.pfnOpenPort = &Open;
  table.pfnStartDocPort = &Start;
  table.pfnWritePort = &Write;
  table.pfnReadPort = &Read;
  table.pfnEndDocPort = &End;
  table.pfnClosePort = &Close;
  table.pfnGetPrinterDataFromPort = &Data;
  std::u16string name = u"BENCH1", printer = u"Orvane";
  HANDLE port = nullptr;
  if (!langmon::OpenPortEx(name.data(), printer.data(), &port, &table)) {
    state.SkipWithError("port did not open");
    return;
  }
  std::size_t line_bytes = 0;
  Bytes stream = CardStream(&line_bytes);
  const std::size_t chunk = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    if (!langmon::StartDocPort(port, printer.data(), 1, 1, nullptr)) {
      state.SkipWithError("document did not start");
      // break, not return, so ClosePort still runs.
      break;
    }
    // Advances by what the monitor reports written. At 4096 this is 96 calls, the last 3076 bytes;
    // at 1 << 20 the whole stream goes in one call.
    for (std::size_t at = 0; at < stream.size();) {
      const auto n = static_cast<DWORD>(std::min(chunk, stream.size() - at));
      DWORD written = 0;
      langmon::WritePort(port, stream.data() + at, n, &written);
      at += written;
    }
    langmon::EndDocPort(port);
  }
  langmon::ClosePort(port);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line_bytes));
  benchmark::DoNotOptimize(g_port_bytes);
}
BENCHMARK(BM_JobPath)->Arg(4096)->Arg(65536)->Arg(1 << 20);

void BM_MemcpySameBytes(benchmark::State& state) {
  std::size_t line_bytes = 0;
  Bytes stream = CardStream(&line_bytes);
  Bytes copy(stream.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), stream.data(), stream.size());
    benchmark::ClobberMemory();
  }
  // Counts only the pixel bytes, as BM_JobPath does, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line_bytes));
}
BENCHMARK(BM_MemcpySameBytes);

}  // namespace

BENCHMARK_MAIN();
