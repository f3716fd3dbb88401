/*
 * Keeps the append-only progress file of a batch run. Open creates or locks the file and cuts a
 * torn last line. It then writes the header for a new file, or replays the lines through Read into
 * a map from row key to that row's latest state. The run reads states with Row and records each
 * step with Start, Queued, Done or Retry. These go through Note, which updates the map and appends
 * one line synced to disk before returning. A default-constructed object has no descriptor, keeps
 * nothing and reports success.
 */
#include "cli/batch_progress.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cli {
namespace {

constexpr std::size_t kMaxBytes = 16u << 20;
constexpr std::uint32_t kMaxRow = 1000000;
constexpr std::uint32_t kMaxJob = 999999999;

// A decimal number of one to nine digits, from 1 to `limit`.
bool Number(std::string_view word, std::uint32_t limit, std::uint32_t* out) {
  // Nine digits at most keeps the value below 10^9, so the arithmetic cannot overflow 32 bits;
  // leading zeros are accepted.
  if (word.empty() || word.size() > 9) return false;
  std::uint32_t value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value == 0 || value > limit) return false;
  *out = value;
  return true;
}

// 16 hexadecimal digits, '#', and a number of twins from 0.
bool IsKey(std::string_view word) {
  // 18 to 26 characters: 16 lowercase hex digits, '#', then 1 to 9 decimal digits, matching what
  // RowKey writes.
  if (word.size() < 18 || word.size() > 26 || word[16] != '#') return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const bool ok = i == 16 || (c >= '0' && c <= '9') || (i < 16 && c >= 'a' && c <= 'f');
    if (!ok) return false;
  }
  return true;
}

// The words of a line split at single spaces.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  // Using <= means an empty line, a trailing space or a double space yields an empty word; such
  // lines then fail the checks in Read.
  for (std::size_t at = 0; at <= line.size();) {
    std::size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::string SystemError() { return std::strerror(errno); }

}  // namespace

std::string RowKey(const std::vector<std::string>& fields, int earlier_twins) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  auto mix = [&](unsigned char c) { hash = (hash ^ c) * 0x100000001b3ull; };
  for (const std::string& field : fields) {
    // The length first, so that field boundaries count.
    for (std::size_t n = field.size(), i = 0; i < 4; ++i, n >>= 8) mix(n & 0xFF);
    for (unsigned char c : field) mix(c);
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string out(16, '0');
  // Fills from the right with the low nibble, giving 16 lowercase hex digits with leading zeros.
  for (int i = 15; i >= 0; --i, hash >>= 4) out[static_cast<std::size_t>(i)] = kDigits[hash & 15];
  return out + "#" + std::to_string(earlier_twins);
}

BatchProgress::~BatchProgress() {
  if (fd_ >= 0) ::close(fd_);
}

bool BatchProgress::Open(const std::string& path, const std::string& printer, std::string* error) {
  path_ = path;
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd_ < 0) return *error = "cannot open " + path + ": " + SystemError(), false;
  // A non-blocking exclusive lock: a second run on the same file fails at once instead of waiting,
  // and the lock lasts until the descriptor is closed.
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return *error = "another run of this batch holds " + path, false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || static_cast<std::size_t>(st.st_size) > kMaxBytes)
    return *error = path + " is not a progress file of a batch run", false;
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  if (::pread(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
    return *error = "cannot read " + path + ": " + SystemError(), false;
  const std::string header = "batch " + printer;
  // A line cut off by a crash goes, so that the next entry starts a line of
  // its own; a file cut off inside its first line is started again.
  const std::size_t whole = text.rfind('\n') + 1;  // 0 without a line end
  // With no full line, the bytes must be a prefix of this run's header, as left by a crash during
  // the first write; anything else is some other file.
  if (whole == 0 && header.compare(0, text.size(), text) != 0)
    return *error = path + " is not a progress file of a batch run", false;
  if (whole < text.size()) {
    if (::ftruncate(fd_, static_cast<off_t>(whole)) != 0)
      return *error = "cannot repair " + path + ": " + SystemError(), false;
    text.resize(whole);
  }
  // An empty or fully truncated file gets the header as its first line.
  if (text.empty()) return Append(header, error);
  return Read(text, header, error);
}

bool BatchProgress::Read(const std::string& text, const std::string& header, std::string* error) {
  std::size_t at = 0;
  int line_number = 0;
  // Only lines ending in LF are read; Open has already cut any tail.
  for (std::size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string_view line(text.data() + at, end - at);
    ++line_number;
    auto bad = [&](const std::string& why) {
      *error = path_ + " line " + std::to_string(line_number) + ": " + why;
      return false;
    };
    if (line_number == 1) {
      if (line.substr(0, 6) != "batch ") return bad("not a progress file of a batch run");
      // Job numbers belong to one printer's queue, so a file from another printer is refused
      // rather than mixed.
      if (line != header)
        return bad(
            "it records a run on another printer; print there, or remove it to print "
            "every row here");
      continue;
    }
    const std::vector<std::string_view> w = Words(line);
    std::uint32_t row = 0, job = 0;
    if (w.size() < 3 || !IsKey(w[1]) || !Number(w[2], kMaxRow, &row))
      return bad("an entry it does not know");
    RowRecord& record = rows_[std::string(w[1])];
    // The queued entry is the only one with four words; every other known entry needs exactly
    // three.
    if (w[0] == "queued" && w.size() == 4 && Number(w[3], kMaxJob, &job)) {
      record = {RowState::kQueued, job};
    } else if (w.size() != 3) {
      return bad("an entry it does not know");
    } else if (w[0] == "start") {
      record = {RowState::kStarted, 0};
    } else if (w[0] == "done") {
      // Done keeps the job number from the row's earlier queued entry, if any.
      record = {RowState::kDone, record.job};
    } else if (w[0] == "retry") {
      record = {RowState::kRetry, 0};
    } else {
      return bad("an entry it does not know");
    }
  }
  return true;
}

RowRecord BatchProgress::Row(const std::string& row) const {
  auto found = rows_.find(row);
  // An unknown key is a new row.
  return found == rows_.end() ? RowRecord{} : found->second;
}

bool BatchProgress::Append(const std::string& line, std::string* error) {
  const std::string text = line + "\n";
  // fdatasync makes each entry durable before the caller goes on, so a crash right after a step
  // cannot lose it.
  if (::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
      ::fdatasync(fd_) != 0) {
    *error = "cannot record the run's progress in " + path_ + ": " + SystemError();
    return false;
  }
  return true;
}

bool BatchProgress::Note(const std::string& key, RowRecord record, const std::string& line,
                         std::string* error) {
  if (fd_ < 0) return true;  // a run without a file remembers nothing
  // The map is updated before the write, so it holds the new state even when Append fails and the
  // run is about to stop.
  rows_[key] = record;
  return Append(line, error);
}

bool BatchProgress::Start(const std::string& key, int row, std::string* error) {
  return Note(key, {RowState::kStarted, 0}, "start " + key + " " + std::to_string(row), error);
}

bool BatchProgress::Queued(const std::string& key, int row, std::uint32_t job, std::string* error) {
  return Note(key, {RowState::kQueued, job},
              "queued " + key + " " + std::to_string(row) + " " + std::to_string(job), error);
}

bool BatchProgress::Done(const std::string& key, int row, std::string* error) {
  // Reads the job before Note overwrites the record.
  return Note(key, {RowState::kDone, Row(key).job}, "done " + key + " " + std::to_string(row),
              error);
}

bool BatchProgress::Retry(const std::string& key, int row, std::string* error) {
  return Note(key, {RowState::kRetry, 0}, "retry " + key + " " + std::to_string(row), error);
}

}  // namespace cli
