// `orvane print [--to-file FILE] [options] FRONT [BACK]`: one card through the
// whole printing path (device context, rendering driver, spooler job). With
// --to-file and no printer installed at all, a temporary printer with the
// Orvane driver and the shipped card list is made in a private state
// directory (installed as the installer does it, with the model defaults), so
// a card stream can be made on any machine.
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

#include "cli/commands.h"
#include "cli/print_followup.h"
#include "cli/spooler_access.h"
#include "common/cardjob/card_drawing.h"
#include "common/cardjob/card_settings.h"
#include "common/devmode/settings_merge.h"
#include "install/installer.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/printer_dc.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

namespace fs = std::filesystem;
using platform::gdi::PrinterDC;

struct PrintOptions {
  std::string to_file, printer, front, back, pages, passthrough;
  std::string ribbon, dither, card;
  int copies = 0;
  bool landscape = false;
  bool no_wait = false;
  cardjob::Tracks tracks;
  std::vector<std::string> sets, texts;
};

[[noreturn]] void Stop(const std::string& message, int status = 1) {
  std::cerr << "orvane print: " << message << "\n";
  ExitWith(status);
}

std::string LastErrorText() { return platform::ErrorText(GetLastError()); }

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

devmode::SettingsRecord BaseSettings(HANDLE printer, const std::u16string& name) {
  std::string error;
  auto record = cardjob::BaseSettings(printer, name, &error);
  if (!record) Stop(error);
  return *record;
}

// A value the merge would refuse stops the command with the field's range
// and the value that stays.
void ApplySettings(const std::vector<std::string>& texts, const std::u16string& name,
                   devmode::SettingsRecord& record) {
  std::vector<std::string> problems;
  const cardjob::Applied applied = cardjob::ApplySettings(texts, name, record, &problems);
  if (applied == cardjob::Applied::kAll) return;
  for (const std::string& problem : problems) std::cerr << "orvane print: " << problem << "\n";
  ExitWith(applied == cardjob::Applied::kUnreadable ? 2 : 1);
}

// ---- a printer to print on -------------------------------------------------------

// A private state directory holding one printer with the Orvane driver; the
// previous state directory comes back when it goes.
class TemporaryPrinter {
 public:
  ~TemporaryPrinter() {
    if (dir_.empty()) return;
    if (old_home_)
      ::setenv("ORVANE_HOME", old_home_->c_str(), 1);
    else
      ::unsetenv("ORVANE_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::u16string Create() {
    std::string tmpl = (fs::temp_directory_path() / "orvane-print-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) Stop("cannot make a private state directory");
    dir_ = tmpl;
    if (const char* home = std::getenv("ORVANE_HOME")) old_home_ = home;
    ::setenv("ORVANE_HOME", dir_.c_str(), 1);
    // The model defaults, not the shipped profile: a stream made this way
    // shows what the driver does on its own.
    install::InstallOptions options;
    options.port = "file:" + dir_ + "/port.out";
    options.apply_profile = false;
    std::string error;
    if (!install::InstallPrinter(install::PathsFromRunningProgram(), options, nullptr, &error)) {
      Stop("cannot set up a temporary printer: " + error);
    }
    return platform::ToWide(options.printer_name);
  }

 private:
  std::string dir_;
  std::optional<std::string> old_home_;
};

std::u16string ChoosePrinter(const PrintOptions& o, TemporaryPrinter& temporary) {
  if (!o.printer.empty()) return platform::ToWide(o.printer);
  WCHAR name[256] = {};
  DWORD size = 256;
  if (GetDefaultPrinterW(name, &size)) return name;
  if (AnyPrinterInstalled()) Stop("there is no default printer; choose one with --printer");
  if (o.to_file.empty())
    Stop("no printer is installed; `orvane install` installs one, --to-file prints without one");
  return temporary.Create();
}

// ---- the card ------------------------------------------------------------------

struct TextLine {
  POINTL at;
  double points;
  std::string text;
};

TextLine ParseText(const std::string& arg) {
  // X,Y,SIZE,TEXT: the text itself may hold commas.
  std::size_t a = arg.find(','), b = a == std::string::npos ? a : arg.find(',', a + 1);
  std::size_t c = b == std::string::npos ? b : arg.find(',', b + 1);
  try {
    if (c == std::string::npos) throw std::invalid_argument("fields");
    TextLine line{{std::stoi(arg.substr(0, a)), std::stoi(arg.substr(a + 1, b - a - 1))},
                  std::stod(arg.substr(b + 1, c - b - 1)),
                  arg.substr(c + 1)};
    if (!(line.points > 0) || line.points > 500) throw std::invalid_argument("size");
    return line;
  } catch (const std::exception&) {
    Stop("--text wants X,Y,SIZE,TEXT with a size in points, not \"" + arg + "\"", 2);
  }
}

// PDF page numbers from --pages "FRONT[,BACK]", 1-based on the command line.
std::pair<int, int> PageNumbers(const std::string& pages) {
  if (pages.empty()) return {0, 0};
  try {
    std::size_t comma = pages.find(',');
    int front = std::stoi(pages.substr(0, comma));
    int back = comma == std::string::npos ? 1 : std::stoi(pages.substr(comma + 1));
    if (front < 1 || back < 1) throw std::invalid_argument("page");
    return {front - 1, back - 1};
  } catch (const std::exception&) {
    Stop("--pages wants FRONT[,BACK] page numbers from 1, not \"" + pages + "\"", 2);
  }
}

std::unique_ptr<platform::gdi::ImageSource> OpenImage(const std::string& path, int page) {
  std::string error;
  auto image = platform::gdi::ImageSource::Open(path, page, &error);
  if (!image) Stop(error);
  return image;
}

using cardjob::Fit;

void Check(BOOL ok, const std::string& what) {
  if (!ok) Stop(what + ": " + LastErrorText());
}

void DrawFront(PrinterDC& dc, const PrintOptions& o, const platform::gdi::ImageSource& front) {
  Check(dc.DrawImage(front, Fit(dc.PageSize(), front)), "cannot draw " + o.front);
  platform::gdi::TextFont font;
  for (const std::string& arg : o.texts) {
    const TextLine line = ParseText(arg);
    font.pixel_size = dc.PointsToPixels(line.points);
    Check(dc.DrawText(line.at, font, line.text), "cannot draw the text \"" + line.text + "\"");
  }
  // Magnetic data travels as marked text, as a card design program sends it.
  std::string error;
  if (!cardjob::DrawTracks(dc, o.tracks, &error)) Stop(error);
  if (o.passthrough.empty()) return;
  std::ifstream in(o.passthrough, std::ios::binary);
  if (!in) Stop("cannot read " + o.passthrough);
  std::vector<BYTE> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (data.size() > 0xFFFF) Stop(o.passthrough + " is larger than one pass-through (65535 bytes)");
  if (!dc.QueryEscape(PASSTHROUGH)) Stop("the printer's settings take no pass-through data");
  if (dc.PassThrough(data) <= 0)
    Stop("the driver refused the pass-through data: " + LastErrorText());
}

void Print(const PrintOptions& o) {
  const auto [front_page, back_page] = PageNumbers(o.pages);
  auto front = OpenImage(o.front, front_page);
  auto back = o.back.empty() ? nullptr : OpenImage(o.back, back_page);
  for (const std::string& arg : o.texts) ParseText(arg);  // bad lines stop before printing

  TemporaryPrinter temporary;
  const std::u16string name = ChoosePrinter(o, temporary);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) {
    Stop("cannot open the printer \"" + platform::ToUtf8(name) + "\": " + LastErrorText());
  }
  devmode::SettingsRecord settings = BaseSettings(printer, name);
  ClosePrinter(printer);
  ApplySettings(Assignments(o), name, settings);

  std::string error;
  if (o.to_file.empty() && !EnsurePrinterReachable(name, &error)) Stop(error);
  const int cards_before = o.to_file.empty() ? NewestSimCard(name) : 0;
  auto dc = PrinterDC::Create(name, reinterpret_cast<const DEVMODEW*>(settings.bytes().data()));
  if (!dc)
    Stop("cannot prepare the printer \"" + platform::ToUtf8(name) + "\": " + LastErrorText());
  const std::string output = o.to_file.empty() ? "" : fs::absolute(o.to_file).string();
  Check(dc->StartDoc(platform::ToWide(fs::path(o.front).filename().string()),
                     platform::ToWide(output)),
        "cannot start the job");
  Check(dc->StartPage(), "cannot start the front");
  DrawFront(*dc, o, *front);
  Check(dc->EndPage(), "cannot print the front");
  if (back) {
    Check(dc->StartPage(), "cannot start the back");
    Check(dc->DrawImage(*back, Fit(dc->PageSize(), *back)), "cannot draw " + o.back);
    Check(dc->EndPage(), "cannot print the back");
  }
  Check(dc->EndDoc(), "cannot finish the job");
  if (o.to_file.empty()) {
    const DWORD job = dc->job_id();
    dc.reset();
    if (int status = FollowQueuedCard(name, job, !o.no_wait, cards_before); status != 0)
      ExitWith(status);
  }
}

}  // namespace

void AddPrintCommand(CLI::App& app) {
  auto o = std::make_shared<PrintOptions>();
  auto* cmd = app.add_subcommand("print", "Print one card from PNG, JPEG or PDF images");
  cmd->add_option("FRONT", o->front, "Front image")->required();
  cmd->add_option("BACK", o->back, "Back image; prints both sides");
  cmd->add_option("--to-file", o->to_file, "Write the printer's data stream to this file");
  cmd->add_flag("--no-wait", o->no_wait, "Return once the card is queued");
  cmd->add_option("--printer", o->printer, "Printer (default: the default printer)");
  cmd->add_option("--pages", o->pages, "PDF pages for the front and back: FRONT[,BACK]");
  cmd->add_option("--set", o->sets, "Settings field NAME[.INDEX]=VALUE (repeatable)")
      ->allow_extra_args(false);
  cmd->add_option("--ribbon", o->ribbon, "K, K-premium, colored, metallic, KO or BO (or 0-5)");
  cmd->add_option("--copies", o->copies, "Copies of the card")->check(CLI::Range(1, 10000));
  cmd->add_flag("--landscape", o->landscape, "Landscape card");
  cmd->add_option("--dither", o->dither, "graphics or photo");
  cmd->add_option("--card", o->card, "CR-80 or CR-79");
  cmd->add_option("--track1", o->tracks[0], "Magnetic track 1 text");
  cmd->add_option("--track2", o->tracks[1], "Magnetic track 2 text");
  cmd->add_option("--track3", o->tracks[2], "Magnetic track 3 text");
  cmd->add_option("--passthrough", o->passthrough,
                  "Send this file through the pass-through escape");
  cmd->add_option("--text", o->texts, "X,Y,SIZE,TEXT: a text line on the front (repeatable)")
      ->allow_extra_args(false);
  cmd->callback([o] { Print(*o); });
}

}  // namespace cli
