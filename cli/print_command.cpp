// `orvane print [--to-file FILE] [options] FRONT [BACK]`: one card through the
// whole printing path (device context, rendering driver, spooler job). With
// --to-file and no printer installed at all, a temporary printer with the
// Orvane driver and the shipped card list is made in a private state
// directory, so a card stream can be made on any machine.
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
#include "common/devmode/field_assign.h"
#include "common/devmode/settings_merge.h"
#include "platform/base/byte_order.h"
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
  std::string tracks[3];
  std::vector<std::string> sets, texts;
};

[[noreturn]] void Stop(const std::string& message, int status = 1) {
  std::cerr << "orvane print: " << message << "\n";
  ExitWith(status);
}

std::string LastErrorText() { return platform::ErrorText(GetLastError()); }

// ---- settings ------------------------------------------------------------------

std::string Choice(const std::string& flag, const std::string& value,
                   const std::vector<std::pair<std::string, std::string>>& table) {
  for (const auto& [name, setting] : table) {
    if (value == name) return setting;
  }
  std::string names;
  for (const auto& entry : table) names += (names.empty() ? "" : ", ") + entry.first;
  Stop("unknown " + flag + " \"" + value + "\" (one of " + names + ")", 2);
}

// The friendly flags as field assignments; --set comes after them and wins.
std::vector<std::string> Assignments(const PrintOptions& o) {
  std::vector<std::string> out;
  if (!o.ribbon.empty()) {
    out.push_back(Choice("--ribbon", o.ribbon,
                         {{"K", "ribbonType=0"}, {"K-premium", "ribbonType=1"},
                          {"colored", "ribbonType=2"}, {"metallic", "ribbonType=3"},
                          {"KO", "ribbonType=4"}, {"BO", "ribbonType=5"}, {"0", "ribbonType=0"},
                          {"1", "ribbonType=1"}, {"2", "ribbonType=2"}, {"3", "ribbonType=3"},
                          {"4", "ribbonType=4"}, {"5", "ribbonType=5"}}));
  }
  if (o.copies > 0) out.push_back("dmCopies=" + std::to_string(o.copies));
  if (o.landscape) out.push_back("dmOrientation=2");
  if (!o.dither.empty()) {
    out.push_back(Choice("--dither", o.dither, {{"graphics", "resinDither=0"}, {"photo", "resinDither=1"}}));
  }
  if (!o.card.empty()) {
    // The paper number picks the card-list entry ahead of any stored form.
    const std::string index = Choice("--card", o.card, {{"CR-80", "0"}, {"CR-79", "1"}});
    out.push_back("cardSizeIndex=" + index);
    out.push_back("dmPaperSize=" + std::to_string(257 + std::stoi(index)));
  }
  if (!o.back.empty()) out.push_back("dmDuplex=2");
  out.insert(out.end(), o.sets.begin(), o.sets.end());
  return out;
}

// The card list is the driver's own business; the command never resolves
// forms itself.
const devmode::FormResolver kNoResolve = [](devmode::SettingsRecord&) { return true; };

// The printer's default record when it has one of ours, else model defaults.
devmode::SettingsRecord BaseSettings(HANDLE printer, const std::u16string& name) {
  devmode::SettingsRecord record(devmode::Form::Wide);
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  std::vector<std::uint64_t> buffer((needed + 7) / 8);
  auto* bytes = reinterpret_cast<BYTE*>(buffer.data());
  if (needed && GetPrinterW(printer, 2, bytes, needed, &needed)) {
    const DEVMODEW* dm = reinterpret_cast<PRINTER_INFO_2W*>(bytes)->pDevMode;
    if (dm && platform::DevmodeSize(dm) == record.size()) {
      const auto* p = reinterpret_cast<const std::uint8_t*>(dm);
      std::copy(p, p + record.size(), record.bytes().begin());
      return record;
    }
  }
  if (!devmode::BuildDefaultSettings(kNoResolve, record, name)) Stop("cannot build the settings: " + LastErrorText());
  return record;
}

// Writes the assignments into the record; a value the merge would refuse
// stops the command with the field's range and the value that stays.
void ApplySettings(const std::vector<std::string>& texts, const std::u16string& name,
                   devmode::SettingsRecord& record) {
  std::vector<devmode::FieldAssignment> assignments;
  for (const std::string& text : texts) {
    std::string error;
    auto a = devmode::ParseAssignment(text, &error);
    if (!a) Stop(error, 2);
    devmode::ApplyAssignment(record, *a);
    assignments.push_back(std::move(*a));
  }
  devmode::SettingsRecord merged(devmode::Form::Wide);
  if (!devmode::BuildDefaultSettings(kNoResolve, merged, name) ||
      !devmode::MergeSettings(kNoResolve, merged, record.bytes())) {
    Stop("cannot merge the settings: " + LastErrorText());
  }
  bool refused = false;
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const auto& a = assignments[i];
    if (devmode::AssignmentHeld(merged, a)) continue;
    std::cerr << "orvane print: " << texts[i] << " refused: " << a.spec->name << " accepts "
              << devmode::DescribeAccepted(*a.spec, a.index) << "; it stays "
              << devmode::FormatField(merged, *a.spec, a.index) << "\n";
    refused = true;
  }
  if (refused) ExitWith(1);
}

// ---- a printer to print on -------------------------------------------------------

// The package's libraries sit in ../lib beside the program's bin directory,
// in the build tree and in an installed prefix alike.
std::string PackageLibrary(const std::string& file) {
  std::error_code ec;
  const fs::path program = fs::read_symlink("/proc/self/exe", ec);
  return (program.parent_path().parent_path() / "lib" / file).string();
}

// A private state directory holding one printer with the Orvane driver; the
// previous state directory comes back when it goes.
class TemporaryPrinter {
 public:
  ~TemporaryPrinter() {
    if (dir_.empty()) return;
    if (old_home_) ::setenv("ORVANE_HOME", old_home_->c_str(), 1);
    else ::unsetenv("ORVANE_HOME");
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  std::u16string Create() {
    std::string tmpl = (fs::temp_directory_path() / "orvane-print-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) Stop("cannot make a private state directory");
    dir_ = tmpl;
    if (const char* home = std::getenv("ORVANE_HOME")) old_home_ = home;
    ::setenv("ORVANE_HOME", dir_.c_str(), 1);
    platform::WString driver = platform::ToWide(PackageLibrary("libOvqNTdu.so"));
    platform::WString ui = platform::ToWide(PackageLibrary("libOvqNTui.so"));
    DRIVER_INFO_3W d{};
    d.cVersion = 3;
    d.pName = const_cast<WCHAR*>(u"Orvane");
    d.pDriverPath = driver.data();
    d.pDataFile = driver.data();
    d.pConfigFile = ui.data();
    const std::string port = "file:" + dir_ + "/port.out";
    platform::WString wport = platform::ToWide(port);
    PRINTER_INFO_2W p{};
    p.pPrinterName = const_cast<WCHAR*>(u"Orvane");
    p.pPortName = wport.data();
    p.pDriverName = d.pName;
    HANDLE printer = nullptr;
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&d)) ||
        !platform::spooler::AddPort(port, "") ||
        !(printer = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p))) || !StoreCardList(printer)) {
      Stop("cannot set up a temporary printer: " + LastErrorText());
    }
    ClosePrinter(printer);
    return u"Orvane";
  }

 private:
  // The shipped card list: CR-80 and CR-79, as FORM_INFO_1 records in
  // micrometres followed by their names.
  static bool StoreCardList(HANDLE printer) {
    struct Card {
      const char16_t* name;
      std::uint32_t width, length, right, bottom;
    } cards[] = {{u"CR-80", 54018, 85937, 53849, 85768}, {u"CR-79", 52409, 84413, 52240, 84244}};
    constexpr std::size_t n = 2;
    std::vector<BYTE> data(32 * n + 64 * n);
    for (std::size_t i = 0; i < n; ++i) {
      BYTE* r = data.data() + 32 * i;
      const std::uint32_t fields[8] = {2, 0, cards[i].width, cards[i].length, 170, 170,
                                       cards[i].right, cards[i].bottom};
      for (int f = 0; f < 8; ++f) platform::StoreLE32(r + 4 * f, fields[f]);
      BYTE* name = data.data() + 32 * n + 64 * i;
      for (std::size_t c = 0; cards[i].name[c]; ++c) platform::StoreLE16(name + 2 * c, cards[i].name[c]);
    }
    BYTE size[4], count[4], four[4];
    platform::StoreLE32(size, static_cast<std::uint32_t>(data.size()));
    platform::StoreLE32(count, n);
    platform::StoreLE32(four, 4);
    return SetPrinterDataW(printer, u"FormsSize", REG_BINARY, size, 4) == ERROR_SUCCESS &&
           SetPrinterDataW(printer, u"FormsData", REG_BINARY, data.data(),
                           static_cast<DWORD>(data.size())) == ERROR_SUCCESS &&
           SetPrinterDataW(printer, u"FormsCountSize", REG_BINARY, four, 4) == ERROR_SUCCESS &&
           SetPrinterDataW(printer, u"FormsCountData", REG_BINARY, count, 4) == ERROR_SUCCESS;
  }

  std::string dir_;
  std::optional<std::string> old_home_;
};

bool AnyPrinterInstalled() {
  DWORD needed = 0, returned = 0;
  EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 5, nullptr, 0, &needed, &returned);
  return needed > 0;
}

std::u16string ChoosePrinter(const PrintOptions& o, TemporaryPrinter& temporary) {
  if (!o.printer.empty()) return platform::ToWide(o.printer);
  WCHAR name[256] = {};
  DWORD size = 256;
  if (GetDefaultPrinterW(name, &size)) return name;
  if (AnyPrinterInstalled()) Stop("there is no default printer; choose one with --printer");
  if (o.to_file.empty()) Stop("no printer is installed; --to-file prints without one");
  return temporary.Create();
}

// ---- the card ------------------------------------------------------------------

struct TextLine {
  POINTL at;
  double points;
  std::string text;
};

TextLine ParseText(const std::string& spec) {
  // X,Y,SIZE,TEXT: the text itself may hold commas.
  std::size_t a = spec.find(','), b = a == std::string::npos ? a : spec.find(',', a + 1);
  std::size_t c = b == std::string::npos ? b : spec.find(',', b + 1);
  try {
    if (c == std::string::npos) throw std::invalid_argument("fields");
    TextLine line{{std::stoi(spec.substr(0, a)), std::stoi(spec.substr(a + 1, b - a - 1))},
                  std::stod(spec.substr(b + 1, c - b - 1)), spec.substr(c + 1)};
    if (!(line.points > 0) || line.points > 500) throw std::invalid_argument("size");
    return line;
  } catch (const std::exception&) {
    Stop("--text wants X,Y,SIZE,TEXT with a size in points, not \"" + spec + "\"", 2);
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

// The largest rectangle of the image's shape that fits the page, centred.
RECTL Fit(SIZEL page, const platform::gdi::ImageSource& image) {
  const double scale = std::min(page.cx / image.width(), page.cy / image.height());
  const LONG w = std::max<LONG>(1, std::lround(image.width() * scale));
  const LONG h = std::max<LONG>(1, std::lround(image.height() * scale));
  const LONG left = (page.cx - w) / 2, top = (page.cy - h) / 2;
  return {left, top, left + w, top + h};
}

void Check(BOOL ok, const std::string& what) {
  if (!ok) Stop(what + ": " + LastErrorText());
}

void DrawFront(PrinterDC& dc, const PrintOptions& o, const platform::gdi::ImageSource& front) {
  Check(dc.DrawImage(front, Fit(dc.PageSize(), front)), "cannot draw " + o.front);
  platform::gdi::TextFont font;
  for (const std::string& spec : o.texts) {
    const TextLine line = ParseText(spec);
    font.pixel_size = dc.PointsToPixels(line.points);
    Check(dc.DrawText(line.at, font, line.text), "cannot draw the text \"" + line.text + "\"");
  }
  // Magnetic data travels as marked text, as a card design program sends it.
  font.pixel_size = dc.PointsToPixels(8);
  for (int t = 0; t < 3; ++t) {
    if (o.tracks[t].empty()) continue;
    const std::string text = "~" + std::to_string(t + 1) + o.tracks[t];
    Check(dc.DrawText({0, static_cast<LONG>(t * 2 * font.pixel_size)}, font, text),
          "cannot send track " + std::to_string(t + 1));
  }
  if (o.passthrough.empty()) return;
  std::ifstream in(o.passthrough, std::ios::binary);
  if (!in) Stop("cannot read " + o.passthrough);
  std::vector<BYTE> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (data.size() > 0xFFFF) Stop(o.passthrough + " is larger than one pass-through (65535 bytes)");
  if (!dc.QueryEscape(PASSTHROUGH)) Stop("the printer's settings take no pass-through data");
  if (dc.PassThrough(data) <= 0) Stop("the driver refused the pass-through data: " + LastErrorText());
}

void Print(const PrintOptions& o) {
  const auto [front_page, back_page] = PageNumbers(o.pages);
  auto front = OpenImage(o.front, front_page);
  auto back = o.back.empty() ? nullptr : OpenImage(o.back, back_page);
  for (const std::string& spec : o.texts) ParseText(spec);  // bad specs stop before printing

  TemporaryPrinter temporary;
  const std::u16string name = ChoosePrinter(o, temporary);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(name.c_str(), &printer, nullptr)) {
    Stop("cannot open the printer \"" + platform::ToUtf8(name) + "\": " + LastErrorText());
  }
  devmode::SettingsRecord settings = BaseSettings(printer, name);
  ClosePrinter(printer);
  ApplySettings(Assignments(o), name, settings);

  auto dc = PrinterDC::Create(name, reinterpret_cast<const DEVMODEW*>(settings.bytes().data()));
  if (!dc) Stop("cannot prepare the printer \"" + platform::ToUtf8(name) + "\": " + LastErrorText());
  const std::string output = o.to_file.empty() ? "" : fs::absolute(o.to_file).string();
  Check(dc->StartDoc(platform::ToWide(fs::path(o.front).filename().string()), platform::ToWide(output)),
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
}

}  // namespace

void AddPrintCommand(CLI::App& app) {
  auto o = std::make_shared<PrintOptions>();
  auto* cmd = app.add_subcommand("print", "Print one card from PNG, JPEG or PDF images");
  cmd->add_option("FRONT", o->front, "Front image")->required();
  cmd->add_option("BACK", o->back, "Back image; prints both sides");
  cmd->add_option("--to-file", o->to_file, "Write the printer's data stream to this file");
  cmd->add_option("--printer", o->printer, "Printer (default: the default printer)");
  cmd->add_option("--pages", o->pages, "PDF pages for the front and back: FRONT[,BACK]");
  cmd->add_option("--set", o->sets, "Settings field NAME[.INDEX]=VALUE (repeatable)");
  cmd->add_option("--ribbon", o->ribbon, "K, K-premium, colored, metallic, KO or BO (or 0-5)");
  cmd->add_option("--copies", o->copies, "Copies of the card")->check(CLI::Range(1, 10000));
  cmd->add_flag("--landscape", o->landscape, "Landscape card");
  cmd->add_option("--dither", o->dither, "graphics or photo");
  cmd->add_option("--card", o->card, "CR-80 or CR-79");
  cmd->add_option("--track1", o->tracks[0], "Magnetic track 1 text");
  cmd->add_option("--track2", o->tracks[1], "Magnetic track 2 text");
  cmd->add_option("--track3", o->tracks[2], "Magnetic track 3 text");
  cmd->add_option("--passthrough", o->passthrough, "Send this file through the pass-through escape");
  cmd->add_option("--text", o->texts, "X,Y,SIZE,TEXT: a text line on the front (repeatable)");
  cmd->callback([o] { Print(*o); });
}

}  // namespace cli
