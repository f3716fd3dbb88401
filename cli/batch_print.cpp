/*
 * Runs a multi-card print. PrintBatch checks the options, builds the rows from the CSV file or
 * from repeated --front options, and opens the progress record and the printer. It then hands the
 * rows to BatchRun under a SIGINT handler. BatchRun::Go spools each row through Queue and then
 * follows the previous row's job with Finish, so at most one job is pending while the next card is
 * rendered. Every state change is written to BatchProgress before the run goes on, and a failed
 * write throws PrintFailure, which ends the run. Refuse also throws PrintFailure, with exit status
 * 2 unless given another.
 */
#include "cli/batch_print.h"

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

#include "cli/batch_progress.h"
#include "cli/batch_rows.h"
#include "cli/job_progress.h"
#include "cli/print_followup.h"
#include "platform/base/text.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// The same 16 MiB bound as the CSV parser's default, checked from the file size before anything is
// read.
constexpr std::uintmax_t kMaxFileBytes = 16u << 20;

// Written only by the signal handler and read between rows, so it has the type a handler may
// write.
volatile std::sig_atomic_t g_stop = 0;
void OnInterrupt(int) { g_stop = 1; }

[[noreturn]] void Refuse(const std::string& message, int status = 2) {
  throw PrintFailure{message, status};
}

std::string ReadBatchFile(const std::string& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) Refuse("cannot read " + path + ": " + ec.message(), 1);
  if (size > kMaxFileBytes)
    Refuse(path + " is larger than " + std::to_string(kMaxFileBytes) + " bytes", 1);
  std::ifstream in(path, std::ios::binary);
  // Sized from the earlier file_size call; a file that shrank in between makes the read fail and
  // is refused.
  std::string text(static_cast<std::size_t>(size), '\0');
  if (!in.read(text.data(), static_cast<std::streamsize>(text.size())))
    Refuse("cannot read " + path, 1);
  return text;
}

std::string RowName(const BatchRow& row) {
  std::string name = "row " + std::to_string(row.number);
  if (row.line > 0) name += " (line " + std::to_string(row.line) + ")";
  return name;
}

// One pass over the rows: each card spooled, then the card before it
// followed to the end while this one waits its turn in the queue.
class BatchRun {
 public:
  BatchRun(const PrintOptions& options, CardRun& printer, BatchProgress& progress,
           const std::string& document)
      : options_(options),
        printer_(printer),
        name_(platform::ToUtf8(printer.printer())),
        progress_(progress),
        document_(document),
        terminal_(::isatty(STDOUT_FILENO) != 0) {}

  int Go(const std::vector<BatchRow>& rows) {
    total_ = rows.size();
    for (const BatchRow& row : rows) {
      // Checked before each row, so Ctrl-C lets the card in hand finish spooling but starts no new
      // one.
      if (g_stop || stopped_) break;
      // Read before Queue changes the record, so a job queued by an earlier run is counted as that
      // run's when it completes.
      const bool earlier = progress_.Row(row.key).state == RowState::kQueued;
      const std::optional<std::uint32_t> job = Queue(row);
      // A row that is done or failed leaves the previous card pending, to be followed after the
      // next spooled card or at the end.
      if (!job) continue;
      // The new job is already in the queue, so it waits there while the previous one is followed.
      if (pending_) Finish();
      pending_ = {&row, *job, earlier};
    }
    // After a stop, the last job is left unfollowed; in a --batch run its queued entry lets the
    // next run pick it up.
    if (pending_ && !g_stop && !stopped_) Finish();
    return Summary();
  }

 private:
  struct Pending {
    const BatchRow* row;
    std::uint32_t job;
    bool earlier;  // an earlier run queued it
  };

  // The row's job: one an earlier run queued, or a new one. None when the
  // row is done, cannot be printed, or failed.
  std::optional<std::uint32_t> Queue(const BatchRow& row) {
    const RowRecord record = progress_.Row(row.key);
    switch (record.state) {
      case RowState::kDone: ++earlier_; return std::nullopt;
      case RowState::kQueued: return record.job;
      // A card that may have reached the printer is never sent twice; it counts as a failure
      // instead.
      case RowState::kStarted:
        Failed(row,
               "an earlier run stopped while making this card; it is not printed again in "
               "case it reached the printer (remove the row's lines from the progress file "
               "to print it)");
        return std::nullopt;
      case RowState::kNew:
      case RowState::kRetry: break;
    }
    if (!row.problem.empty()) {
      Failed(row, row.problem);
      return std::nullopt;
    }
    // Each card starts from the run's options and takes its images, tracks and extra text lines
    // from its row.
    PrintOptions card = options_;
    card.front = row.front;
    card.back = row.back;
    for (int t = 0; t < 3; ++t) card.tracks[t] = row.tracks[t];
    card.texts.insert(card.texts.end(), row.texts.begin(), row.texts.end());
    // The start line is flushed before rendering, so a crash during spooling leaves the row
    // started and the next run does not resend it.
    Record(progress_.Start(row.key, row.number, &error_));
    std::uint32_t job = 0;
    try {
      const CardImages images = OpenCard(card);
      job = printer_.Spool(card, images, platform::ToWide(document_ + " " + RowName(row)));
    } catch (const PrintFailure& failure) {
      // A spool failure is recorded as retry, so the next run tries the row again.
      Record(progress_.Retry(row.key, row.number, &error_));
      Failed(row, failure.message);
      return std::nullopt;
    }
    Record(progress_.Queued(row.key, row.number, job, &error_));
    return job;
  }

  // Follows the pending card until it is out.
  void Finish() {
    const Pending p = *pending_;
    pending_.reset();
    // With no_wait the job is never marked done; a later --batch run finds it queued and follows
    // it as an earlier run's card.
    if (options_.no_wait) {
      ++queued_;
      Show(*p.row, "queued as job " + std::to_string(p.job));
      return;
    }
    switch (WaitForJob(name_, p.job, false)) {
      case JobOutcome::kDone:
        Record(progress_.Done(p.row->key, p.row->number, &error_));
        // Example: a row queued by an earlier run that finishes now adds to earlier_, not
        // printed_.
        ++(p.earlier ? earlier_ : printed_);
        Show(*p.row, p.earlier ? "printed by an earlier run" : "printed");
        break;
      case JobOutcome::kCancelled:
        Record(progress_.Retry(p.row->key, p.row->number, &error_));
        Failed(*p.row, "its job " + std::to_string(p.job) + " was cancelled");
        // A cancel stops the run and makes the exit status 130; its row is marked retry, so a
        // rerun prints it.
        cancelled_ = stopped_ = true;
        break;
      case JobOutcome::kFailed:
        // Nothing is recorded, so the row stays queued and a rerun follows the same job again.
        Failed(*p.row, "job " + std::to_string(p.job) +
                           " could not be followed: the printer cannot be opened or was removed");
        stopped_ = true;
        break;
    }
  }

  // A run that can no longer write down what it printed must stop.
  void Record(bool ok) {
    if (!ok) throw PrintFailure{error_, 1};
  }

  void Failed(const BatchRow& row, const std::string& why) {
    failures_.push_back(RowName(row) + ": " + why);
    // On a terminal the progress line is cleared first, so the message does not land after it.
    if (terminal_) std::cout << "\r\x1b[K" << std::flush;
    std::cerr << "orvane print: " << failures_.back() << "\n";
  }

  void Show(const BatchRow& row, const std::string& what) {
    const std::string line =
        "Card " + std::to_string(row.number) + " of " + std::to_string(total_) + ": " + what +
        (failures_.empty() ? "" : ", " + std::to_string(failures_.size()) + " failed");
    // A terminal gets one line rewritten in place with a carriage return and erase-to-end; a pipe
    // or file gets one line per card.
    if (terminal_)
      std::cout << "\r" << line << "\x1b[K" << std::flush;
    else
      std::cout << line << "\n";
  }

  int Summary() {
    if (terminal_) std::cout << "\r\x1b[K";
    std::cout << (options_.no_wait ? "Queued " + std::to_string(queued_)
                                   : "Printed " + std::to_string(printed_))
              << " of " << total_ << " cards on \"" << name_ << "\"";
    if (earlier_) std::cout << " (" << earlier_ << " printed by an earlier run)";
    std::cout << "\n";
    // The stop note is printed when a job is left pending, after a job that could not be followed,
    // or after Ctrl-C; a cancel with nothing pending does not print it.
    if (pending_ || (stopped_ && !cancelled_) || g_stop)
      std::cout << "The run stopped; run the same command again to go on from where it "
                   "stopped.\n";
    // 130 for a cancelled job even with no other failure, 1 when any row failed, otherwise 0.
    if (failures_.empty()) return cancelled_ ? 130 : 0;
    std::cerr << "orvane print: " << failures_.size() << " of " << total_ << " cards failed:\n";
    for (const std::string& failure : failures_) std::cerr << "  " << failure << "\n";
    return cancelled_ ? 130 : 1;
  }

  const PrintOptions& options_;
  CardRun& printer_;
  const std::string name_;
  BatchProgress& progress_;
  const std::string document_;
  const bool terminal_;
  std::optional<Pending> pending_;
  std::vector<std::string> failures_;
  std::string error_;
  std::size_t total_ = 0, printed_ = 0, queued_ = 0, earlier_ = 0;
  bool stopped_ = false, cancelled_ = false;
};

std::vector<std::string> TrackValues(const CLI::Option* option) {
  // A missing track option gives no values.
  return option ? option->results() : std::vector<std::string>{};
}

}  // namespace

bool BatchOptions::requested() const {
  bool repeated = false;
  // A track given more than once asks for a batch by itself, as one value per front.
  for (const CLI::Option* t : tracks) repeated |= TrackValues(t).size() > 1;
  return !file.empty() || !fronts.empty() || !backs.empty() || repeated;
}

void AddBatchOptions(CLI::App& print, BatchOptions& batch) {
  print.add_option("--batch", batch.file,
                   "CSV file of cards: front, back, track1, track2, track3, text; a run stopped "
                   "part way goes on from FILE.progress");
  print.add_option("--front", batch.fronts, "Front image of one card (repeatable)")
      ->allow_extra_args(false);
  print.add_option("--back", batch.backs, "Back image for every --front, or one per --front")
      ->allow_extra_args(false);
  for (int t = 0; t < 3; ++t) {
    CLI::Option* track = print.get_option_no_throw("--track" + std::to_string(t + 1));
    // Lets the track options repeat instead of failing; TrackValues reads what was given.
    if (track) track->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    batch.tracks[t] = track;
  }
}

int PrintBatch(const PrintOptions& run, const BatchOptions& batch) {
  // Combinations that would mean something else are refused, each with status 2.
  if (!run.front.empty() || !run.back.empty())
    Refuse("FRONT and BACK print one card; give a run's images with --front or --batch");
  if (!run.to_file.empty()) Refuse("--to-file takes one card; a run of cards goes to a printer");
  std::vector<std::string> tracks[3];
  for (int t = 0; t < 3; ++t) tracks[t] = TrackValues(batch.tracks[t]);
  std::vector<BatchRow> rows;
  std::string csv, error, document;
  if (!batch.file.empty()) {
    if (!batch.fronts.empty() || !batch.backs.empty())
      Refuse("--batch takes the images from its file, not from --front or --back");
    for (const auto& values : tracks)
      if (!values.empty()) Refuse("--batch takes the tracks from its file's track columns");
    csv = ReadBatchFile(batch.file);
    // Relative image paths in the file are taken from the file's own folder, not from the working
    // directory.
    const std::string folder = fs::absolute(batch.file).parent_path().string();
    if (!RowsFromCsv(csv, folder, &rows, &error)) Refuse(batch.file + ": " + error);
    document = fs::path(batch.file).filename().string();
  } else {
    if (batch.fronts.empty()) Refuse("several tracks or backs need several --front images");
    if (!RowsFromFronts(batch.fronts, batch.backs, tracks, &rows, &error)) Refuse(error);
    document = "orvane print";
  }

  PrintOptions options = run;
  // The run-wide track values were taken as per-row values above, so they are cleared to keep them
  // out of every card.
  for (auto& track : options.tracks) track.clear();  // each card has its own
  CardRun printer(options);
  BatchProgress progress;
  // Only --batch runs keep a progress record; a run from --front options uses the default
  // BatchProgress, which writes nothing.
  if (!batch.file.empty() &&
      !progress.Open(batch.file + ".progress", platform::ToUtf8(printer.printer()), &error))
    Refuse(error, 1);
  if (!EnsurePrinterReachable(printer.printer(), &error)) Refuse(error, 1);

  // Ctrl-C between cards stops the run after the card in hand is queued;
  // while a card is being sent it cancels that card (see WaitForJob).
  g_stop = 0;
  auto previous = std::signal(SIGINT, OnInterrupt);
  int status = 1;
  try {
    status = BatchRun(options, printer, progress, document).Go(rows);
  } catch (...) {
    std::signal(SIGINT, previous);
    throw;
  }
  std::signal(SIGINT, previous);
  return status;
}

}  // namespace cli
