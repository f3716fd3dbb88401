// `orvane print [--to-file FILE] [options] FRONT [BACK]`: one card through the
// whole printing path (device context, rendering driver, spooler job). With
// --to-file and no printer installed at all, a temporary printer with the
// Orvane driver and the shipped card list is made in a private state
// directory (installed as the installer does it, with the model defaults), so
// a card stream can be made on any machine. Several cards in one command
// (--front, --batch) go through cli/batch_print.cpp, card by card through
// CardRun (cli/print_card.h).
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch_print.h"
#include "cli/commands.h"
#include "cli/default_printer.h"
#include "cli/input_checks.h"
#include "cli/print_card.h"
#include "cli/print_checks.h"
#include "cli/print_followup.h"
#include "cli/spooler_access.h"
#include "cli/temporary_folder.h"
#include "common/cardjob/card_drawing.h"
#include "common/cardjob/card_settings.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/gdi/printer_dc.h"
#include "platform/store/database.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using platform::gdi::PrinterDC;

[[noreturn]] void Stop(const std::string& message, int status = 1) {
  throw PrintFailure{message, status};
}

std::string LastErrorText() { return Reason(GetLastError()); }

// ---- settings ------------------------------------------------------------------

std::string Choice(const std::string& flag, const std::string& value,
                   const cardjob::ChoiceTable& table) {
  if (auto setting = cardjob::Lookup(value, table)) return *setting;
  Stop("unknown " + flag + " \"" + value + "\" (one of " + cardjob::Names(table) + ")", 2);
}

// The friendly flags as field assignments; --set comes after them and wins.
std::vector<std::string> Assignments(const PrintOptions& o) {
  std::vector<std::string> out;
  if (!o.ribbon.empty()) {
    out.push_back(Choice("--ribbon", o.ribbon, cardjob::RibbonChoices()));
  }
  if (o.copies > 0) out.push_back("dmCopies=" + std::to_string(o.copies));
  if (o.landscape) out.push_back("dmOrientation=2");
  if (!o.dither.empty()) {
    out.push_back(Choice("--dither", o.dither, cardjob::DitherChoices()));
  }
  if (!o.card.empty()) {
    const auto card =
        cardjob::CardAssignments(std::stoi(Choice("--card", o.card, cardjob::CardChoices())));
    out.insert(out.end(), card.begin(), card.end());
  }
  if (!o.back.empty()) out.push_back("dmDuplex=2");
  out.insert(out.end(), o.sets.begin(), o.sets.end());
  return out;
}

devmode::SettingsRecord SettingsOf(const OpenedPrinter& printer, const std::u16string& name) {
  std::string error;
  auto record = BaseSettings(printer, name, &error);
  if (!record) Stop(error);
  return *record;
}

// Writes the assignments into the record; a value the merge would refuse
// stops the command with the field's range and the value that stays.
// Returns the record as the driver will take it.
devmode::SettingsRecord ApplySettings(const std::vector<std::string>& texts,
                                      const std::u16string& name, devmode::SettingsRecord& record) {
  devmode::SettingsRecord merged(devmode::Form::Wide);
  std::vector<std::string> problems;
  switch (cardjob::ApplySettings(texts, name, record, &problems, &merged)) {
    case cardjob::Applied::kAll: return merged;
    case cardjob::Applied::kUnreadable: Fail(problems.front(), 2);
    case cardjob::Applied::kUnmerged: Stop(problems.front());
    case cardjob::Applied::kRefused: break;
  }
  for (const std::string& problem : problems) std::cerr << CommandName() << ": " << problem << "\n";
  ExitWith(1);
}

// ---- a printer to print on -------------------------------------------------------

// A private state directory holding one printer with the Orvane driver; the
// previous state directory comes back when it goes. The directory is marked
// discardable, so its store never waits for the disk: it is removed when the
// command ends, whether the card was made or not.
class TemporaryPrinter {
 public:
  ~TemporaryPrinter() {
    if (folder_.path().empty()) return;
    if (old_home_)
      ::setenv("ORVANE_HOME", old_home_->c_str(), 1);
    else
      ::unsetenv("ORVANE_HOME");
  }

  std::u16string Create() {
    if (std::string error; !folder_.Make(&error)) Stop(error);
    const std::string& dir = folder_.path();
    if (!platform::store::MarkDiscardable(dir))
      Stop("cannot set up a temporary printer: cannot write in " + dir);
    if (const char* home = std::getenv("ORVANE_HOME")) old_home_ = home;
    ::setenv("ORVANE_HOME", dir.c_str(), 1);
    // The model defaults, not the shipped profile: a stream made this way
    // shows what the driver does on its own.
    install::InstallOptions options;
    options.port = "file:" + dir + "/port.out";
    options.apply_profile = false;
    std::string error;
    if (!install::InstallPrinter(install::PathsFromRunningProgram(), options, nullptr, &error)) {
      Stop("cannot set up a temporary printer: " + error);
    }
    return platform::ToWide(options.printer_name);
  }

  // Whether the printer was made here (and goes with the command).
  bool made() const { return !folder_.path().empty(); }

 private:
  TemporaryFolder folder_;
  std::optional<std::string> old_home_;
};

std::u16string ChoosePrinter(const PrintOptions& o, TemporaryPrinter& temporary) {
  if (!o.printer.empty()) return platform::ToWide(o.printer);
  // A state directory without a store has no printers; asking would make one.
  if (platform::store::DatabaseExists(platform::StateDirectory())) {
    const std::string name = DefaultPrinterName();
    if (!name.empty()) return platform::ToWide(name);
    if (AnyPrinterInstalled()) Stop("there is no default printer; choose one with --printer");
  }
  if (o.to_file.empty())
    Stop("no printer is installed; `orvane install` installs one, --to-file prints without one");
  return temporary.Create();
}

// ---- the card ------------------------------------------------------------------

struct TextLine {
  std::int32_t x, y;
  double points;
  std::string text;
};

TextLine ParseText(const std::string& arg) {
  // X,Y,SIZE,TEXT: the text itself may hold commas.
  std::size_t a = arg.find(','), b = a == std::string::npos ? a : arg.find(',', a + 1);
  std::size_t c = b == std::string::npos ? b : arg.find(',', b + 1);
  try {
    if (c == std::string::npos) throw std::invalid_argument("fields");
    TextLine line{std::stoi(arg.substr(0, a)), std::stoi(arg.substr(a + 1, b - a - 1)),
                  std::stod(arg.substr(b + 1, c - b - 1)), arg.substr(c + 1)};
    if (!(line.points > 0) || line.points > 500) throw std::invalid_argument("size");
    return line;
  } catch (const std::exception&) {
    Stop("--text wants X,Y,SIZE,TEXT with a size in points, not \"" + arg + "\"", 2);
  }
}

std::unique_ptr<platform::gdi::ImageSource> OpenImage(const std::string& path, int page) {
  if (std::string problem = ReadableFileProblem(path); !problem.empty())
    Stop("cannot read " + path + ": " + problem);
  std::string error;
  auto image = platform::gdi::ImageSource::Open(path, page, &error);
  if (!image) Stop(error);
  return image;
}

void Check(bool ok, const std::string& what) {
  if (!ok) Stop(what + ": " + LastErrorText());
}

void DrawFront(PrinterDC& dc, const PrintOptions& o, const platform::gdi::ImageSource& front) {
  Check(cardjob::DrawFitted(dc, front), "cannot draw " + o.front);
  platform::gdi::TextFont font;
  for (const std::string& arg : o.texts) {
    const TextLine line = ParseText(arg);
    font.pixel_size = dc.PointsToPixels(line.points);
    Check(dc.DrawText({line.x, line.y}, font, line.text),
          "cannot draw the text \"" + line.text + "\"");
  }
  // Magnetic data travels as marked text, as a card design program sends it.
  std::string error;
  if (!cardjob::DrawTracks(dc, o.tracks, &error)) Stop(error);
  if (o.passthrough.empty()) return;
  std::ifstream in(o.passthrough, std::ios::binary);
  if (!in) Stop("cannot read " + o.passthrough);
  std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
  if (data.size() > 0xFFFF) Stop(o.passthrough + " is larger than one pass-through (65535 bytes)");
  if (!dc.QueryEscape(PASSTHROUGH)) Stop("the printer's settings take no pass-through data");
  if (dc.PassThrough(data) <= 0)
    Stop("the driver refused the pass-through data: " + LastErrorText());
}

void Print(const PrintOptions& o) {
  const CardImages images = OpenCard(o);
  CardRun run(o);
  const std::u16string& name = run.printer();
  std::string error;
  if (o.to_file.empty() && !EnsurePrinterReachable(name, &error)) Stop(error);
  const int cards_before = o.to_file.empty() ? NewestSimCard(name) : 0;
  const std::uint32_t job =
      run.Spool(o, images, platform::ToWide(fs::path(o.front).filename().string()));
  if (!o.to_file.empty()) {
    const std::string output = fs::absolute(o.to_file).lexically_normal().string();
    std::error_code ec;
    const auto size = fs::file_size(output, ec);
    std::cout << "Wrote the card's data stream to " << output;
    if (!ec) std::cout << " (" << size << " bytes)";
    std::cout << "\n";
    return;
  }
  if (int status = FollowQueuedCard(name, job, !o.no_wait, cards_before); status != 0)
    ExitWith(status);
}

// A value given empty is a mistake (an unset variable in a script), never a
// request to leave the option out: `--to-file ""` once printed a real card.
void RefuseEmptyValues(const std::vector<const CLI::Option*>& options) {
  for (const CLI::Option* option : options) {
    for (const std::string& value : option->results())
      if (value.empty()) Stop(option->get_name() + " needs a value, not an empty text", 2);
  }
}

}  // namespace

CardImages OpenCard(const PrintOptions& o) {
  if (o.front.empty()) Stop("give the front image (FRONT), --front or --batch", 2);
  std::string back = o.back;
  const PdfPages pages = ChoosePages(o.pages, o.front, back);
  CardImages images;
  images.front = OpenImage(o.front, pages.front);
  if (!back.empty()) images.back = OpenImage(back, pages.back);
  for (const std::string& arg : o.texts) ParseText(arg);  // bad lines stop before printing
  if (!o.passthrough.empty()) {
    if (std::string problem = ReadableFileProblem(o.passthrough); !problem.empty())
      Stop("cannot read " + o.passthrough + ": " + problem);
  }
  return images;
}

struct CardRun::State {
  TemporaryPrinter temporary;
  std::u16string name;
  devmode::SettingsRecord settings{devmode::Form::Wide};
  devmode::SettingsRecord merged{devmode::Form::Wide};  // as the driver takes them
  std::string output;
  bool duplex = false;  // the run's own options asked for a back
};

CardRun::CardRun(const PrintOptions& o) : state_(std::make_unique<State>()) {
  state_->name = ChoosePrinter(o, state_->temporary);
  {
    const std::string name = platform::ToUtf8(state_->name);
    std::uint32_t error = 0;
    const auto printer = OpenedPrinter::Open(name, Access::kLook, &error);
    if (!printer) {
      if (error == ERROR_INVALID_PRINTER_NAME) Stop("no printer named " + Quoted(name));
      Stop("cannot open the printer " + Quoted(name) + ": " + Reason(error));
    }
    state_->settings = SettingsOf(*printer, state_->name);
  }
  state_->merged = ApplySettings(Assignments(o), state_->name, state_->settings);
  if (!o.to_file.empty()) state_->output = fs::absolute(o.to_file).lexically_normal().string();
  state_->duplex = !o.back.empty();
  CheckCopies(state_->merged);
  CheckOutput(state_->output, state_->merged);
}

CardRun::~CardRun() = default;

const std::u16string& CardRun::printer() const { return state_->name; }

std::uint32_t CardRun::Spool(const PrintOptions& o, const CardImages& images,
                             const std::u16string& document) {
  const std::u16string& name = state_->name;
  CheckTracks(o.tracks, state_->merged, platform::ToUtf8(name));
  // A card of a run with a back of its own is a duplex card.
  devmode::SettingsRecord settings = state_->settings;
  if (images.back && !state_->duplex) ApplySettings({"dmDuplex=2"}, name, settings);
  // The status monitor and the toolbox watch a user's printer; the one made
  // here is gone, state directory and all, when the command ends.
  const auto events = state_->temporary.made() ? platform::gdi::DocumentEventsFor::kNobody
                                               : platform::gdi::DocumentEventsFor::kUser;
  auto dc = PrinterDC::Create(name, settings.bytes(), events);
  if (!dc)
    Stop("cannot prepare the printer " + Quoted(platform::ToUtf8(name)) + ": " + LastErrorText());
  Check(dc->StartDoc(document, platform::ToWide(state_->output)),
        state_->output.empty() ? "cannot start the job" : "cannot write " + state_->output);
  Check(dc->StartPage(), "cannot start the front");
  DrawFront(*dc, o, *images.front);
  Check(dc->EndPage(), "cannot print the front");
  if (images.back) {
    Check(dc->StartPage(), "cannot start the back");
    Check(cardjob::DrawFitted(*dc, *images.back), "cannot draw " + o.back);
    Check(dc->EndPage(), "cannot print the back");
  }
  Check(dc->EndDoc(), "cannot finish the job");
  return state_->output.empty() ? dc->job_id() : 0;
}

void AddPrintCommand(CLI::App& app) {
  auto o = std::make_shared<PrintOptions>();
  auto batch = std::make_shared<BatchOptions>();
  auto* cmd = app.add_subcommand("print", "Print cards from PNG, JPEG or PDF images");
  cmd->add_option("FRONT", o->front, "Front image");
  cmd->add_option("BACK", o->back, "Back image; prints both sides");
  auto need_text = std::make_shared<std::vector<const CLI::Option*>>();
  need_text->push_back(
      cmd->add_option("--to-file", o->to_file, "Write the printer's data stream to this file"));
  cmd->add_flag("--no-wait", o->no_wait, "Return once the card is queued");
  cmd->add_option("--printer", o->printer, "Printer (default: the default printer)");
  cmd->add_option("--pages", o->pages, "PDF pages for the front and back: FRONT[,BACK]");
  cmd->add_option("--set", o->sets, "Settings field NAME[.INDEX]=VALUE (repeatable)")
      ->allow_extra_args(false);
  cmd->add_option("--ribbon", o->ribbon, "K, K-premium, colored, metallic, KO or BO (or 0-5)");
  cmd->add_option("--copies", o->copies,
                  "Copies of the card (at most " + std::to_string(kMaxCopies) + ")")
      ->check(NumberFromOne("copies are counted from 1"));
  cmd->add_flag("--landscape", o->landscape, "Landscape card");
  cmd->add_option("--dither", o->dither, "graphics or photo");
  cmd->add_option("--card", o->card, "CR-80 or CR-79");
  for (int t = 0; t < 3; ++t) {
    const std::string n = std::to_string(t + 1);
    need_text->push_back(
        cmd->add_option("--track" + n, o->tracks[t], "Magnetic track " + n + " text"));
  }
  cmd->add_option("--passthrough", o->passthrough,
                  "Send this file through the pass-through escape");
  cmd->add_option("--text", o->texts, "X,Y,SIZE,TEXT: a text line on the front (repeatable)")
      ->allow_extra_args(false);
  AddBatchOptions(*cmd, *batch);
  cmd->callback([o, batch, need_text] {
    try {
      RefuseEmptyValues(*need_text);
      if (batch->requested())
        ExitWith(PrintBatch(*o, *batch));
      else
        Print(*o);
    } catch (const PrintFailure& failure) {
      Fail(failure.message, failure.status);
    }
  });
}

}  // namespace cli
