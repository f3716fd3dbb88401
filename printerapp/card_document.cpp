#include "printerapp/card_document.h"

#include <vector>

#include "common/cardjob/card_settings.h"
#include "common/cardjob/track_checks.h"
#include "common/spooler_access/spooler_access.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/log.h"
#include "platform/base/text.h"
#include "platform/spooler/queue_signal.h"
#include "printerapp/card_driver.h"
#include "printerapp/card_media.h"
#include "printerapp/printer_status.h"

namespace printerapp {
namespace {

using spooler_access::Access;
using spooler_access::OpenedPrinter;

// The longest wait for the queue's notification before the spooled job is
// looked at anyway: how soon a cancelled IPP job reaches the spooler.
constexpr std::uint32_t kFollowMs = 200;

std::string LastErrorText() { return platform::ErrorText(GetLastError()); }

std::string JobText(pappl_job_t* job, const char* name) {
  ipp_attribute_t* attr = papplJobGetAttribute(job, name);
  const char* text = attr ? ippGetString(attr, 0, nullptr) : nullptr;
  return text ? text : "";
}

// The job's options as settings assignments, in the order `orvane print`
// makes them; an unknown value is an error message.
std::vector<std::string> Assignments(pappl_job_t* job, const pappl_pr_options_t& options,
                                     std::string* error) {
  std::vector<std::string> out;
  // The printer's stored ribbon holds unless the job names one itself.
  if (const std::string ribbon = JobText(job, kRibbonAttribute); !ribbon.empty()) {
    auto setting = cardjob::Lookup(ribbon, cardjob::RibbonChoices());
    if (!setting)
      *error = "unknown ribbon \"" + ribbon + "\"";
    else
      out.push_back(*setting);
  }
  if (options.copies > 0) out.push_back("dmCopies=" + std::to_string(options.copies));
  if (options.orientation_requested == IPP_ORIENT_LANDSCAPE ||
      options.orientation_requested == IPP_ORIENT_REVERSE_LANDSCAPE)
    out.push_back("dmOrientation=2");
  if (options.print_content_optimize & PAPPL_CONTENT_PHOTO)
    out.push_back(*cardjob::Lookup("photo", cardjob::DitherChoices()));
  else if (options.print_content_optimize &
           (PAPPL_CONTENT_GRAPHIC | PAPPL_CONTENT_TEXT_AND_GRAPHIC))
    out.push_back(*cardjob::Lookup("graphics", cardjob::DitherChoices()));
  if (const CardMedium* card = FindCardMedium(options.media.size_name)) {
    const auto card_settings = cardjob::CardAssignments(card->card_index);
    out.insert(out.end(), card_settings.begin(), card_settings.end());
  } else {
    *error =
        std::string("the card \"") + options.media.size_name + "\" is not one of the printer's";
  }
  if (options.sides != PAPPL_SIDES_ONE_SIDED) out.push_back("dmDuplex=2");
  return out;
}

// Where a spooled job stands, as far as the queue tells.
enum class Spooled { kQueued, kBeingDeleted, kGone, kUnknown };

Spooled Look(const OpenedPrinter& printer, std::uint32_t job) {
  const auto jobs = spooler_access::ReadQueue(printer);
  if (!jobs) return Spooled::kUnknown;  // busy now: looked at again
  for (const spooler_access::QueuedJob& queued : *jobs) {
    if (queued.id == job)
      return spooler_access::BeingDeleted(queued) ? Spooled::kBeingDeleted : Spooled::kQueued;
  }
  return Spooled::kGone;
}

}  // namespace

std::unique_ptr<CardDocument> CardDocument::Start(pappl_job_t* job, pappl_pr_options_t* options) {
  pappl_printer_t* printer = papplJobGetPrinter(job);
  auto doc =
      std::make_unique<CardDocument>(Key{}, job, platform::ToWide(papplPrinterGetName(printer)));
  std::string error;
  std::vector<std::string> texts = Assignments(job, *options, &error);
  if (!error.empty()) return doc->Fail(error), nullptr;
  for (int t = 0; t < 3; ++t) doc->tracks_[t] = JobText(job, kTrackAttributes[t]);
  doc->two_sided_ = options->sides != PAPPL_SIDES_ONE_SIDED;

  std::optional<devmode::SettingsRecord> settings;
  {
    std::uint32_t why = 0;
    const auto opened = OpenedPrinter::Open(papplPrinterGetName(printer), Access::kLook, &why);
    if (!opened)
      return doc->Fail(std::string("cannot open the printer: ") + platform::ErrorText(why)),
             nullptr;
    settings = spooler_access::BaseSettings(*opened, doc->printer_, &error);
  }
  if (!settings) return doc->Fail(error), nullptr;
  std::vector<std::string> problems;
  devmode::SettingsRecord merged(devmode::Form::Wide);  // as the driver takes them
  if (cardjob::ApplySettings(texts, doc->printer_, *settings, &problems, &merged) !=
      cardjob::Applied::kAll)
    return doc->Fail(problems.empty() ? "the settings were refused" : problems.front()), nullptr;
  if (auto problem = cardjob::CheckTracks(doc->tracks_, merged, platform::ToUtf8(doc->printer_)))
    return doc->Fail(problem->message), nullptr;

  doc->dc_ = platform::gdi::PrinterDC::Create(doc->printer_, settings->bytes());
  if (!doc->dc_) return doc->Fail("cannot prepare the printer: " + LastErrorText()), nullptr;
  const char* name = papplJobGetName(job);
  if (!doc->dc_->StartDoc(platform::ToWide(name ? name : "IPP job")))
    return doc->Fail("cannot start the job: " + LastErrorText()), nullptr;
  return doc;
}

CardDocument::~CardDocument() = default;

bool CardDocument::Fail(const std::string& message) {
  papplJobSetMessage(job_, "%s", message.c_str());
  platform::log::Error(platform::ToUtf8(printer_), 0,
                       "IPP job " + std::to_string(papplJobGetID(job_)) + ": " + message);
  return false;
}

bool CardDocument::Page(const platform::gdi::ImageSource& image) {
  if (pages_ >= kMaxPages)
    return Fail("the document has more than " + std::to_string(kMaxPages) + " pages");
  const bool front = !two_sided_ || pages_ % 2 == 0;
  if (!dc_->StartPage()) return Fail("cannot start a page: " + LastErrorText());
  if (!cardjob::DrawFitted(*dc_, image)) return Fail("cannot draw the page: " + LastErrorText());
  std::string error;
  if (front && !cardjob::DrawTracks(*dc_, tracks_, &error)) return Fail(error);
  if (!dc_->EndPage()) return Fail("cannot print the page: " + LastErrorText());
  ++pages_;
  papplJobSetImpressions(job_, two_sided_ ? (pages_ + 1) / 2 : pages_);
  return true;
}

bool CardDocument::Finish() {
  if (two_sided_ && pages_ % 2 == 1) {
    // A two-sided card whose document ends on a front gets a blank back.
    if (!dc_->StartPage() || !dc_->EndPage())
      return Fail("cannot print the back: " + LastErrorText());
  }
  if (!dc_->EndDoc()) return Fail("cannot finish the job: " + LastErrorText());
  const std::uint32_t spooled = dc_->job_id();
  dc_.reset();
  platform::log::Info(platform::ToUtf8(printer_), spooled,
                      "spooled for IPP job " + std::to_string(papplJobGetID(job_)));

  std::uint32_t why = 0;
  const auto opened = OpenedPrinter::Open(platform::ToUtf8(printer_), Access::kAdminister, &why);
  if (!opened)
    return Fail(std::string("cannot follow the spooled job: ") + platform::ErrorText(why));
  const OpenedPrinter& handle = *opened;
  pappl_printer_t* printer = papplJobGetPrinter(job_);
  // Woken when the queue changes (the job leaves it, the printer stores an
  // error), so the IPP job ends the moment the card is out.
  platform::spooler::QueueWatch watch(platform::ToUtf8(printer_));
  const std::string name = platform::ToUtf8(printer_);
  bool cancel_sent = false, deleted = false;
  for (;;) {
    const Spooled state = Look(handle, spooled);
    if (state == Spooled::kGone) break;
    // A queue that cannot be read is no news: only a printer that is gone
    // ends the wait without the job leaving the queue.
    if (state == Spooled::kUnknown && !spooler_access::PrinterExists(name)) break;
    deleted |= state == Spooled::kBeingDeleted;
    if (papplJobIsCanceled(job_) && !cancel_sent) {
      spooler_access::DeleteJob(handle, spooled);
      cancel_sent = true;
    }
    ShowPrinterError(printer, handle, job_);
    watch.Wait(kFollowMs);
  }
  ShowPrinterError(printer, handle, job_);
  if (cancel_sent) return false;
  // A card deleted from the queue or a printer removed under it never
  // printed, whatever the queue looks like now; one deleted between two
  // looks at the queue is known from how it ended.
  if (deleted) return Fail("the card was cancelled before it printed");
  if (!spooler_access::PrinterExists(name))
    return Fail("the printer was removed before the card printed");
  if (spooler_access::JobPrinted(spooled) == false)
    return Fail("the card was cancelled before it printed");
  papplJobSetMessage(job_, "The card is printed.");
  papplJobSetImpressionsCompleted(job_, papplJobGetImpressions(job_));
  return true;
}

}  // namespace printerapp
