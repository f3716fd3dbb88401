// Printing a document and reading the queue, for the job and despooler tests.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/spooler/tests/spooler_fixture.h"

namespace spooler_test {

// The JOB_INFO_1W fields the tests compare, with the document name converted to UTF-8.
struct JobView {
  DWORD id, status, position, pages;
  std::string document;
};

// Two EnumJobsW calls at level 1, for jobs 0 through 99. The first call passes no buffer and only
// learns the size needed, and the second fills the buffer. If the second call fails, an empty
// vector comes back.
inline std::vector<JobView> Jobs(HANDLE h) {
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  std::vector<JobView> out;
  if (!EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count)) return out;
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    out.push_back({jobs[i].JobId, jobs[i].Status, jobs[i].Position, jobs[i].TotalPages,
                   platform::ToUtf8(jobs[i].pDocument)});
  return out;
}

// The line the queue shows for a job ("waiting for the port: ..."), empty
// when none.
inline std::string JobStatusText(HANDLE h, DWORD job) {
  // Uses the same two-call size query as Jobs. A job that is absent, or has no status text, gives
  // the empty string.
  DWORD needed = 0, count = 0;
  EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed);
  if (!EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count)) return {};
  const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  for (DWORD i = 0; i < count; ++i)
    if (jobs[i].JobId == job && jobs[i].pStatus) return platform::ToUtf8(jobs[i].pStatus);
  return {};
}

// Prints one page holding the bytes; returns the job id (0 on failure).
inline DWORD Print(HANDLE h, const std::string& bytes, const char16_t* output_file = nullptr) {
  // The document is named "Card" with datatype RAW. When output_file is set, the job's bytes go to
  // that file, as the print-to-file test checks.
  DOC_INFO_1W doc{const_cast<WCHAR*>(u"Card"), const_cast<WCHAR*>(output_file),
                  const_cast<WCHAR*>(u"RAW")};
  DWORD job = StartDocPrinterW(h, 1, reinterpret_cast<BYTE*>(&doc));
  if (!job || !StartPagePrinter(h)) return 0;
  DWORD written = 0;
  // A short write also counts as failure, so a nonzero id means every byte reached the spooler.
  if (!WritePrinter(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written) ||
      written != bytes.size() || !EndPagePrinter(h) || !EndDocPrinter(h))
    return 0;
  return job;
}

// Byte i is seed + 7*i, wrapping within char, so the first byte is always the seed. For example,
// Pattern(3, 'a') gives "aho". The concurrent test uses this to rebuild a job's expected bytes
// from its own first byte.
inline std::string Pattern(std::size_t n, char seed) {
  std::string s(n, 0);
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// Reads the whole file in binary mode; a missing file gives an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace spooler_test
