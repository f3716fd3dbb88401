// The device model: takes the bytes of any transport, prints cards, answers
// the command protocol and keeps its state. Time comes from the platform
// clock so printing and late answers can be driven by a manual clock.
#pragma once

#include <cstdint>
#include <deque>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "sim/card.h"
#include "sim/printer_state.h"
#include "sim/stream_parser.h"

namespace sim {

// Error numbers the printer raises for its own conditions, chosen so the
// status monitor shows the matching texts.
inline constexpr int kErrorDataError = 1;  // general error
inline constexpr int kErrorRibbonOut = 25;
inline constexpr int kErrorNoEncoder = 31;
inline constexpr int kErrorNoFlipper = 45;
inline constexpr int kErrorHopperEmpty = 76;
inline constexpr int kPrintCoverOpen = 29;
inline constexpr int kPrintPrinting = 1;

enum class AnswerMode { kNormal, kNone, kLate, kNoise, kShort };

struct PrinterOptions {
  std::string out_dir;     // empty: no card files
  std::string state_path;  // empty: state is not saved
  std::uint32_t print_ms = 0;
};

struct Status {
  int busy = 0, error = 0, status = 0, print = 0, secure = 0, count = 0;
};

class Printer final : public StreamSink {
 public:
  Printer(PrinterState state, PrinterOptions options);

  // Bytes from the host. Returns how many were taken: fewer when an
  // injected disconnect fires, after which DisconnectRequested() is true
  // once and the caller drops the connection.
  std::size_t Receive(std::span<const std::uint8_t> bytes);
  bool DisconnectRequested();
  // The host's connection went away. A card it was sending can never be
  // completed (the host sends it again from its start), so it is counted
  // and dropped, and the stream starts afresh.
  void HostGone();
  // The job the host says the following bytes belong to; its cards carry it.
  void SetHostJob(std::uint32_t job) { host_job_ = job; }
  // Answer bytes that are due now.
  std::vector<std::uint8_t> TakeOutput();
  // Moves printing along on the clock.
  void Tick();
  // Milliseconds until something is due (printing, a late answer), if any.
  std::optional<std::uint64_t> NextDueMs();

  std::string DeviceId() const;
  Status CurrentStatus();
  const PrinterState& state() const { return state_; }

  // Control: the state and the faults as JSON, and KEY=VALUE changes.
  nlohmann::json Describe();
  bool Set(const std::string& key, const std::string& value, std::string& error);
  // As the Resume button: the error goes, held cards may print.
  void ClearError();

  // Stream events.
  void OnBlockStart(std::uint32_t length) override;
  void OnBlockEnd() override;
  void OnCommand(const Command& command, bool in_block) override;
  void OnLineRecord(int repeat, std::span<const std::uint8_t> dots) override;
  void OnSingleByte(std::uint8_t byte) override;
  void OnMalformed(const std::string& why) override;

  const std::string& last_problem() const { return last_problem_; }
  std::size_t held_cards() const { return queue_.size(); }

 private:
  void Handle(CardBuilder::Result r);
  void DataError(const std::string& why);
  void TopLevelCommand(const Command& c);
  void Answer(std::string text);
  void Cancel();
  bool StartNextCard();
  void RunPendingCleanings();
  void FinishPrinting();
  void Save();
  int CopyNumber(const Card& card);

  PrinterState state_;
  PrinterOptions options_;
  StreamParser parser_{*this};
  CardBuilder builder_;
  bool skipping_card_ = false;  // a bad card's remaining blocks are ignored
  std::deque<Card> queue_;      // received, waiting to print
  std::optional<Card> printing_;
  std::uint64_t print_done_ms_ = 0;
  int error_ = 0;
  std::string last_problem_;
  int cards_cut_off_ = 0;
  int cleanings_pending_ = 0;  // received cleaning commands waiting for the cards before them
  std::vector<DecodedTrack> last_tracks_;
  std::string last_card_key_;
  int last_copy_ = 0;
  std::uint32_t host_job_ = 0;
  // When the last byte of the latest whole card arrived, in microseconds of
  // the system's monotonic clock (0 before the first): a benchmark compares
  // it with its own start of the command that sent the card. Real time on
  // purpose, whatever clock drives the printing.
  std::int64_t last_card_received_us_ = 0;

  // Faults.
  std::optional<int> busy_override_, print_override_;
  AnswerMode answer_mode_ = AnswerMode::kNormal;
  std::uint32_t late_ms_ = 4000;
  std::optional<std::uint64_t> disconnect_after_;
  bool disconnect_now_ = false;

  struct PendingAnswer {
    std::uint64_t due_ms;
    std::vector<std::uint8_t> bytes;
  };
  std::deque<PendingAnswer> answers_;
};

}  // namespace sim
