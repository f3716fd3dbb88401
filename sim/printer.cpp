/*
 * Models the printer device. Receive feeds host bytes to the stream parser, which calls back the
 * On* events, and those build cards through CardBuilder into a queue of held cards. Tick moves
 * that queue along the platform clock: it finishes a card whose print time has passed, starts the
 * next card when nothing blocks it, and runs cleanings once every earlier card is done. Query
 * commands queue answers with a due time; TakeOutput hands them out and NextDueMs tells the caller
 * how long to wait. Changes to PrinterState go to the state file through Save whenever a path is
 * set.
 */
#include "sim/printer.h"

#include <chrono>

#include "platform/base/clock.h"
#include "sim/answers.h"
#include "sim/card_output.h"

namespace sim {
namespace {

std::uint64_t Now() { return platform::CurrentClock().NowMs(); }

// Noise a flaky link puts before an answer; no NUL, which would end it.
constexpr const char* kNoise = "#~!x7 ";

}  // namespace

Printer::Printer(PrinterState state, PrinterOptions options)
    : state_(std::move(state)), options_(std::move(options)) {}

// disconnect_after_ counts the bytes left before an injected disconnect. Example: with 10 left, a
// 4-byte read takes all 4 and leaves 6; a following 8-byte read takes only 6, clears the counter
// and sets disconnect_now_. Ticking before and after parsing keeps printing in step with the clock
// on both sides of the new bytes.
std::size_t Printer::Receive(std::span<const std::uint8_t> bytes) {
  std::size_t take = bytes.size();
  if (disconnect_after_) {
    if (*disconnect_after_ <= take) {
      take = static_cast<std::size_t>(*disconnect_after_);
      disconnect_after_.reset();
      disconnect_now_ = true;
    } else {
      *disconnect_after_ -= take;
    }
  }
  Tick();
  parser_.Feed(bytes.first(take));
  Tick();
  return take;
}

// Read and cleared together, so one injected disconnect is reported exactly once.
bool Printer::DisconnectRequested() {
  bool d = disconnect_now_;
  disconnect_now_ = false;
  return d;
}

std::vector<std::uint8_t> Printer::TakeOutput() {
  Tick();
  std::vector<std::uint8_t> out;
  const std::uint64_t now = Now();
  // Answers leave strictly in the order they were queued: the loop stops at the first one not yet
  // due, so a late answer also holds back every answer queued behind it.
  while (!answers_.empty() && answers_.front().due_ms <= now) {
    auto& a = answers_.front().bytes;
    out.insert(out.end(), a.begin(), a.end());
    answers_.pop_front();
  }
  return out;
}

// Gives a delay from now, not a time, clamped to 0 when already overdue. Example: print done at
// now+300 and front answer at now-5 gives 0. Only the front answer matters, because TakeOutput
// releases answers in order.
std::optional<std::uint64_t> Printer::NextDueMs() {
  const std::uint64_t now = Now();
  std::optional<std::uint64_t> due;
  auto consider = [&](std::uint64_t at) {
    const std::uint64_t in = at > now ? at - now : 0;
    if (!due || in < *due) due = in;
  };
  if (printing_) consider(print_done_ms_);
  if (!answers_.empty()) consider(answers_.front().due_ms);
  return due;
}

void Printer::Tick() {
  // With print_ms 0 each card finishes as soon as it starts, so the loop empties the whole queue
  // in one Tick; otherwise it starts at most one card, since printing_ is then set.
  if (printing_ && Now() >= print_done_ms_) FinishPrinting();
  while (!printing_ && StartNextCard()) {
    if (options_.print_ms == 0) FinishPrinting();
  }
  RunPendingCleanings();
}

// A cleaning runs once every card received before it has printed.
void Printer::RunPendingCleanings() {
  // All pending cleanings are counted at once, e.g. two TCT commands add 2 to cleanings, and they
  // wait while any card is printing or held, or while an error stands.
  if (cleanings_pending_ == 0 || printing_ || !queue_.empty() || error_ != 0) return;
  state_.cleanings += cleanings_pending_;
  cleanings_pending_ = 0;
  state_.cards_since_cleaning = 0;
  state_.last_cleaning_at_card = state_.card_count;
  Save();
}

// Takes the next held card into the printer when nothing stands in the way;
// a condition that stops it raises its error and keeps the card held.
bool Printer::StartNextCard() {
  // An open cover holds the card without raising an error; each other check raises one error and
  // keeps the card at the front until ClearError or Cancel.
  if (queue_.empty() || error_ != 0 || state_.cover_open) return false;
  const Card& card = queue_.front();
  const int panels = card.PanelsUsed();
  if (!card.tracks.empty() && !state_.mag) {
    error_ = kErrorNoEncoder;
  } else if (card.flips > 0 && !state_.flipper) {
    error_ = kErrorNoFlipper;
  } else if (state_.hopper <= 0) {
    error_ = kErrorHopperEmpty;
  } else if (panels > state_.ribbon_panels_left) {
    // Running out of ribbon changes the saved state (no panels left), so it is saved here, unlike
    // the other checks.
    state_.ribbon_panels_left = 0;
    error_ = kErrorRibbonOut;
    Save();
  }
  if (error_ != 0) return false;
  printing_ = std::move(queue_.front());
  queue_.pop_front();
  // The hopper and the ribbon are used up when a card starts, not when it finishes.
  --state_.hopper;
  state_.ribbon_panels_left -= panels;
  print_done_ms_ = Now() + options_.print_ms;
  return true;
}

void Printer::FinishPrinting() {
  Card card = std::move(*printing_);
  printing_.reset();
  ++state_.card_count;
  ++state_.cards_since_cleaning;
  // The tracks of the last finished card are what later queries report through QueryAnswer.
  last_tracks_ = card.tracks;
  std::string error;
  // A failure to write the card files does not undo the count; the error is only kept in
  // last_problem_.
  if (!options_.out_dir.empty() &&
      !WriteCardFiles(card, state_.card_count, card.copy, options_.out_dir, error)) {
    last_problem_ = error;
  }
  Save();
}

// Copies of a card arrive as identical cards one after the other, within
// one connection: the host opens the port for each job.
int Printer::CopyNumber(const Card& card) {
  // The key joins the card's JSON with a hash of every line record's repeat and dot bytes. A key
  // equal to the previous card's increments the copy number, anything else restarts at 1: cards A,
  // A, B, A get copies 1, 2, 1, 1. HostGone clears the key, so counting restarts on each
  // connection.
  std::uint64_t hash = 1469598103934665603ull;
  for (const Panel& p : card.panels) {
    for (const LineRecord& r : p.records) {
      hash = (hash ^ static_cast<std::uint64_t>(r.repeat)) * 1099511628211ull;
      for (std::uint8_t b : r.dots) hash = (hash ^ b) * 1099511628211ull;
    }
  }
  std::string key = CardJson(card, 0, 0).dump() + std::to_string(hash);
  last_copy_ = key == last_card_key_ ? last_copy_ + 1 : 1;
  last_card_key_ = std::move(key);
  return last_copy_;
}

void Printer::Save() {
  std::string error;
  if (!options_.state_path.empty() && !SaveState(options_.state_path, state_, error)) {
    last_problem_ = error;
  }
}

Status Printer::CurrentStatus() {
  Tick();
  Status s;
  // The one-card buffer is full while a received card waits to print.
  s.busy = busy_override_.value_or(queue_.empty() ? 0 : 1);
  s.error = error_;
  s.print = print_override_.value_or(state_.cover_open ? kPrintCoverOpen
                                     : printing_       ? kPrintPrinting
                                                       : 0);
  // 2 when an error stands, even while a card is printing; 1 only while printing without an error.
  s.status = error_ != 0 ? 2 : printing_ ? 1 : 0;
  s.count = state_.card_count;
  return s;
}

std::string Printer::DeviceId() const { return DeviceIdText(state_); }

void Printer::HostGone() {
  if (builder_.Active()) {
    builder_.Drop();
    ++cards_cut_off_;
    last_problem_ = "card cut off by a dropped connection";
  }
  // Also ends the skipping of a bad card, so the next connection's first card is read normally.
  skipping_card_ = false;
  parser_.Reset();
  last_card_key_.clear();
  host_job_ = 0;
}

void Printer::ClearError() {
  error_ = 0;
  last_problem_.clear();
  // Ticking after clearing lets a held card start right away.
  Tick();
}

// --- stream events -------------------------------------------------------

void Printer::OnBlockStart(std::uint32_t) {}

void Printer::OnBlockEnd() {
  if (builder_.Active() && !skipping_card_) Handle(builder_.OnBlockEnd());
}

void Printer::OnCommand(const Command& c, bool in_block) {
  if (!in_block) {
    TopLevelCommand(c);
    return;
  }
  // After a data error, block commands are ignored until an "R" or "XZ" arrives; that command is
  // then passed to the builder, and card building resumes with it.
  if (skipping_card_) {
    if (c.name != "R" && c.name != "XZ") return;
    skipping_card_ = false;
  }
  Handle(builder_.OnCommand(c));
}

void Printer::OnLineRecord(int repeat, std::span<const std::uint8_t> dots) {
  if (!skipping_card_) Handle(builder_.OnLineRecord(repeat, dots));
}

void Printer::OnSingleByte(std::uint8_t byte) {
  if (!skipping_card_) Handle(builder_.OnSingleByte(byte));
}

void Printer::OnMalformed(const std::string& why) { DataError(why); }

void Printer::Handle(CardBuilder::Result r) {
  if (r == CardBuilder::Result::kError) {
    DataError(builder_.Error());
  } else if (r == CardBuilder::Result::kDone) {
    // Taken from the real steady clock, not Now(), so the time stays comparable with an outside
    // benchmark even under a manual clock.
    last_card_received_us_ = std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    Card card = builder_.Take();
    card.copy = CopyNumber(card);
    card.job = host_job_;
    queue_.push_back(std::move(card));
    // May start printing the new card at once.
    Tick();
  }
}

// The card being received is lost; what was received before it stays.
void Printer::DataError(const std::string& why) {
  // An error already standing is kept, so a ribbon or hopper error is not hidden; last_problem_
  // still takes the new reason.
  if (error_ == 0) error_ = kErrorDataError;
  last_problem_ = why;
  builder_.Drop();
  skipping_card_ = true;
}

void Printer::Cancel() {
  builder_.Drop();
  skipping_card_ = false;
  queue_.clear();
  // Errors that came from the dropped cards go with them.
  if (error_ == kErrorDataError || error_ == kErrorNoEncoder || error_ == kErrorNoFlipper) {
    error_ = 0;
  }
  Tick();
}

void Printer::TopLevelCommand(const Command& c) {
  // Two-character names starting with N are queries; the status is computed first, and that also
  // ticks the clock.
  if (c.name.size() == 2 && c.name[0] == 'N') {
    const Status st = CurrentStatus();
    if (auto text = QueryAnswer(c.name, state_, st, last_tracks_)) Answer(std::move(*text));
  } else if (c.name == "TE" || c.name == "TF") {
    const bool flipper = c.name == "TF";
    // TF indices start at 2, so "TF 2,v" writes flipper setting 0. A bad index or a value outside
    // that setting's limits changes nothing and is only noted in last_problem_.
    const int index = flipper ? c.a - 2 : c.a;
    const auto& table = flipper ? std::span<const SettingInfo>(kFlipperSettings)
                                : std::span<const SettingInfo>(kSettings);
    auto values =
        flipper ? std::span<int>(state_.flipper_settings) : std::span<int>(state_.settings);
    if (index < 0 || static_cast<std::size_t>(index) >= table.size() ||
        c.b < table[index].minimum || c.b > table[index].maximum) {
      last_problem_ = "setting write " + c.name + " " + std::to_string(c.a) + "," +
                      std::to_string(c.b) + " refused";
      return;
    }
    values[index] = c.b;
    Save();
  } else if (c.name == "B1") {
    ClearError();  // the Resume button
  } else if (c.name == "TCT") {
    // Only counted here; RunPendingCleanings performs it once nothing is printing or held and no
    // error stands.
    ++cleanings_pending_;  // a cleaning run, after the cards already received
    Tick();
  } else if (c.name == "XC") {
    Cancel();
  }
  // "B2", "TRT" and the card moves have nothing to show in the model.
}

// Fault modes bend each answer: none drops it, late delays it by late_ms_, noise prefixes kNoise,
// and short keeps the first half (9 bytes become 4).
void Printer::Answer(std::string text) {
  std::uint64_t due = Now();
  switch (answer_mode_) {
    case AnswerMode::kNone: return;
    case AnswerMode::kLate: due += late_ms_; break;
    case AnswerMode::kNoise: text = kNoise + text; break;
    case AnswerMode::kShort: text.resize(text.size() / 2); break;
    case AnswerMode::kNormal: break;
  }
  answers_.push_back({due, {text.begin(), text.end()}});
}

}  // namespace sim
