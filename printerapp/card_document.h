// One IPP job as one spooler document of cards: the settings record made
// from the job's options, the device context, the pages, and the wait for
// the spooled job to leave the queue.
#pragma once

#include <pappl/pappl.h>

#include <memory>
#include <string>

#include "common/cardjob/card_drawing.h"
#include "platform/gdi/printer_dc.h"

namespace printerapp {

// Pages and picture sizes a job may bring; more fails the job.
inline constexpr int kMaxPages = 100;
inline constexpr int kMaxRasterSide = 4096;

class CardDocument {
  struct Key {};

 public:
  // Null with the job's message set (and a log line) when the job cannot
  // be printed as asked.
  static std::unique_ptr<CardDocument> Start(pappl_job_t* job, pappl_pr_options_t* options);
  CardDocument(Key, pappl_job_t* job, std::u16string printer)
      : job_(job), printer_(std::move(printer)) {}
  ~CardDocument();

  bool two_sided() const { return two_sided_; }
  // Draws one page; a front also carries the magnetic tracks.
  bool Page(const platform::gdi::ImageSource& image);
  // Ends the document, then follows the spooled job until it has left the
  // queue: cancelling the IPP job deletes it, printer errors show as the
  // printer's reasons meanwhile. False when the job did not print.
  bool Finish();

 private:
  bool Fail(const std::string& message);

  pappl_job_t* job_;
  std::u16string printer_;
  std::unique_ptr<platform::gdi::PrinterDC> dc_;
  cardjob::Tracks tracks_;
  bool two_sided_ = false;
  int pages_ = 0;
};

}  // namespace printerapp
