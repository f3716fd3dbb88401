// One card through the printing path, shared by `orvane print` and its runs
// of many cards: what describes a card and a run, the printer and settings a
// run shares, and one card spooled as one job.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/image_source.h"

namespace cli {

struct PrintOptions {
  std::string to_file, printer, front, back, pages, passthrough;
  std::string ribbon, dither, card;
  int copies = 0;
  bool landscape = false;
  bool no_wait = false;
  std::string tracks[3];
  std::vector<std::string> sets, texts;
};

// What ends a card: the message follows "orvane print: ".
struct PrintFailure {
  std::string message;
  int status = 1;
};

// The pictures of one card, opened (and the text lines checked) before any
// printer is touched.
struct CardImages {
  std::unique_ptr<platform::gdi::ImageSource> front, back;
};
CardImages OpenCard(const PrintOptions& card);  // throws PrintFailure

// The printer a run prints on, with the run's merged settings; with --to-file
// and no printer installed, a temporary one. Throws PrintFailure.
class CardRun {
 public:
  explicit CardRun(const PrintOptions& run);
  ~CardRun();
  const std::u16string& printer() const;
  // One card as one job named `document`: its job id, 0 when it went to
  // --to-file's file. Throws PrintFailure.
  std::uint32_t Spool(const PrintOptions& card, const CardImages& images,
                      const std::u16string& document);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace cli
