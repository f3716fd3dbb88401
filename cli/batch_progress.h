// The record of a batch run beside its CSV file (FILE.progress): which rows
// became which job and which are finished, so that a run stopped by a crash,
// a kill or Ctrl-C can be started again and prints every row once. A row is
// known by its key, the hash of its fields and which of the identical rows it
// is, so rows mended, added or moved in the file between runs are told
// apart from those already printed. Each entry is one line, appended and
// flushed to the disk before the run goes on:
//   batch PRINTER          the printer whose queue the job numbers belong to
//   start KEY ROW          the row's card is being made
//   queued KEY ROW JOB     it is the printer's job JOB
//   done KEY ROW           the job has left the queue
//   retry KEY ROW          no card came of it (it failed or was cancelled)
// ROW, the row's number then, is there for people reading the file. A later
// line about a row overrides an earlier one. A line without its line end
// (cut off by a crash) is dropped. One run at a time holds the file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace cli {

enum class RowState { kNew, kStarted, kQueued, kDone, kRetry };

struct RowRecord {
  RowState state = RowState::kNew;
  std::uint32_t job = 0;
};

class BatchProgress {
 public:
  BatchProgress() = default;  // records nothing: a run without a file
  ~BatchProgress();
  BatchProgress(const BatchProgress&) = delete;
  BatchProgress& operator=(const BatchProgress&) = delete;

  // Opens (or starts) the record at `path` for the printer. False with the
  // reason when it belongs to another printer, is damaged, or another run
  // holds it.
  bool Open(const std::string& path, const std::string& printer, std::string* error);

  RowRecord Row(const std::string& key) const;
  // Each appends its line and flushes it; false with the reason when the
  // disk refuses (the run must stop: it could no longer tell what printed).
  bool Start(const std::string& key, int row, std::string* error);
  bool Queued(const std::string& key, int row, std::uint32_t job, std::string* error);
  bool Done(const std::string& key, int row, std::string* error);
  bool Retry(const std::string& key, int row, std::string* error);

 private:
  bool Note(const std::string& key, RowRecord record, const std::string& line, std::string* error);
  bool Append(const std::string& line, std::string* error);
  bool Read(const std::string& text, const std::string& header, std::string* error);

  std::string path_;
  int fd_ = -1;
  std::map<std::string, RowRecord> rows_;
};

// A row's key: the FNV-1a hash of its fields (64 bits, 16 hexadecimal
// digits), '#' and how many identical rows came before it.
std::string RowKey(const std::vector<std::string>& fields, int earlier_twins);

}  // namespace cli
