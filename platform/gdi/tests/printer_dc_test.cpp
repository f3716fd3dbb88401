// The application side against the logging fake driver, through a real
// printer in a fresh state directory.
#include "platform/gdi/printer_dc.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/byte_order.h"
#include "platform/base/devmode.h"
#include "platform/base/errors.h"
#include "platform/base/last_error.h"
#include "platform/base/text.h"
#include "platform/gdi/image_source.h"
#include "platform/gdi/tests/test_bitmap.h"
#include "platform/gdi/text_layout.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "platform/spooler/ui_module.h"
#include "testing/temp_home.h"

namespace {

using platform::gdi::PrinterDC;
using platform::gdi::Rgb;
using platform::gdi::TextFont;
using platform::gdi::TextOptions;
using platform::gdi::testing::CountDark;

// The fake driver's test entry points, from the same loaded copy the engine uses.
struct FakeDriver {
  // The same library path as the engine's driver, so dlopen hands back the copy the engine already
  // has (or loads the one the engine will reuse), and the log, page and failure switch read here
  // are the ones the engine's calls write. RTLD_NOW resolves every symbol at once; a failed open
  // leaves handle null, which SetUp asserts on before any pointer is called.
  explicit FakeDriver(const std::string& path) : handle(::dlopen(path.c_str(), RTLD_NOW)) {
    log = reinterpret_cast<const char* (*)()>(::dlsym(handle, "FakeDriverLog"));
    clear = reinterpret_cast<void (*)()>(::dlsym(handle, "FakeDriverClear"));
    page =
        reinterpret_cast<const std::uint8_t* (*)(LONG*, LONG*)>(::dlsym(handle, "FakeDriverPage"));
    fail_next = reinterpret_cast<void (*)(const char*)>(::dlsym(handle, "FakeDriverFailNext"));
  }
  // Drops only this reference; the engine's own reference keeps the driver loaded.
  ~FakeDriver() {
    if (handle) ::dlclose(handle);
  }
  void* handle;
  const char* (*log)() = nullptr;
  void (*clear)() = nullptr;
  const std::uint8_t* (*page)(LONG*, LONG*) = nullptr;
  void (*fail_next)(const char* call) = nullptr;
};

// Each test gets a fresh temporary home holding two drivers, one file port and two printers,
// "Card" on the fake driver and "Broken" on a driver that cannot load.
class PrinterDCTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(fake_.handle, nullptr) << ::dlerror();
    // The log lives in the loaded library for the whole process, so without this an earlier test's
    // calls would lead the expected text.
    fake_.clear();
    ASSERT_TRUE(AddDriver(u"Fake Card", platform::ToWide(driver_path_)));
    // The path does not exist, so creating a device of "Broken" fails when the driver is loaded,
    // with ERROR_MOD_NOT_FOUND.
    ASSERT_TRUE(AddDriver(u"Missing Card", u"/nonexistent/libmissing.so"));
    ASSERT_TRUE(platform::spooler::AddPort(port_, ""));
    ASSERT_TRUE(AddPrinter(u"Card", u"Fake Card"));
    ASSERT_TRUE(AddPrinter(u"Broken", u"Missing Card"));
  }

  // The structure holds pointers into the parameter strings, which stay valid until the call
  // returns; the one library serves as driver, data and config file, and the monitor name is
  // empty.
  static bool AddDriver(std::u16string name, std::u16string path) {
    std::u16string env = u"Linux", empty;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = env.data();
    info.pDriverPath = path.data();
    info.pDataFile = path.data();
    info.pConfigFile = path.data();
    info.pMonitorName = empty.data();
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info));
  }

  // Success needs both a printer handle and a successful close of it.
  bool AddPrinter(std::u16string name, std::u16string driver) {
    std::u16string port = platform::ToWide(port_);
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    return h && ClosePrinter(h);
  }

  std::string Log() const { return fake_.log(); }
  // Jobs of "Card" at level 1 into the buffer; their number.
  static DWORD Jobs(std::vector<std::uint64_t>& buffer) {
    HANDLE printer = nullptr;
    DWORD needed = 0, returned = 0;
    // ~0u cannot be a real count, so a failed open or enumeration fails the tests' comparisons
    // against 0 or 1.
    if (!OpenPrinterW(u"Card", &printer, nullptr)) return ~0u;
    // The uint64 elements keep the job records 8-byte aligned, and the byte size is the element
    // count times 8: 256 elements give 2048 bytes for up to eight jobs from the first.
    const BOOL ok = EnumJobsW(printer, 0, 8, 1, reinterpret_cast<BYTE*>(buffer.data()),
                              static_cast<DWORD>(buffer.size() * 8), &needed, &returned);
    ClosePrinter(printer);
    return ok ? returned : ~0u;
  }
  // No despooler while it lives: an ended job stays in the queue.
  struct KeepQueued {
    // Overwrites any earlier value; the destructor unsets it so later tests get a despooler again.
    KeepQueued() { ::setenv("ORVANE_SPOOL_WORKER", "none", 1); }
    ~KeepQueued() { ::unsetenv("ORVANE_SPOOL_WORKER"); }
  };
  // The calls every device creation logs first; the info figure follows this build's
  // sizeof(DEVINFO), so the expected text matches whatever size the struct has.
  static std::string EnableLog() {
    return "EnablePDEV name=Card devmode=no caps=304 info=" + std::to_string(sizeof(DEVINFO)) +
           "\nCompletePDEV\nEnableSurface\n";
  }
  // A device context of "Card" inside a started document and page.
  std::unique_ptr<PrinterDC> OpenPage(const std::u16string& doc) {
    auto dc = PrinterDC::Create(u"Card", nullptr);
    // Short-circuits: a page is started only if the document started; the document's output goes
    // to output_.
    if (!dc || !dc->StartDoc(doc, platform::ToWide(output_)) || !dc->StartPage()) {
      // ADD_FAILURE rather than ASSERT, because gtest's ASSERT macros can only return from
      // functions returning void.
      ADD_FAILURE() << "no page: " << GetLastError();
      return nullptr;
    }
    return dc;
  }
  // Four bytes per pixel, so a 64 by 40 page copies 10240 bytes; empty when the driver holds no
  // page, and *w is set by the driver before the size is computed.
  std::vector<std::uint8_t> Page(LONG* w) const {
    LONG h = 0;
    const std::uint8_t* p = fake_.page(w, &h);
    return p ? std::vector<std::uint8_t>(p, p + 4 * *w * h) : std::vector<std::uint8_t>{};
  }
  std::string Output() const {
    std::ifstream in(output_);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Members initialise in declaration order: home_ first, so port_ and output_ can be built from
  // its path, and driver_path_ before fake_, which opens it.
  testing_support::TempHome home_;
  std::string driver_path_ = testing_support::BuildDir() + "/lib/libfake_card_driver.so";
  FakeDriver fake_{driver_path_};
  std::string port_ = "file:" + home_.path() + "/port.out";
  std::string output_ = home_.path() + "/card.out";
};

TEST_F(PrinterDCTest, ADocumentRunsTheDriverInOrderAndWritesTheJob) {
  {
    auto dc = PrinterDC::Create(u"Card", nullptr);
    ASSERT_TRUE(dc) << GetLastError();
    EXPECT_EQ(dc->PageSize().cx, 64);
    ASSERT_TRUE(dc->StartDoc(u"Badge", platform::ToWide(output_)));
    ASSERT_TRUE(dc->StartPage());
    ASSERT_TRUE(dc->EndPage());
    ASSERT_TRUE(dc->EndDoc());
  }
  EXPECT_EQ(Log(), EnableLog() +
                       "StartDoc name=Badge job=set device=yes\n"
                       "DocumentEvent " +
                       std::to_string(DOCUMENTEVENT_STARTDOCPOST) +
                       "\n"
                       "StartPage\nSendPage written=5\nEndDoc\nDisableSurface\nDisablePDEV\n");
  // Five bytes, matching the driver's "written=5" for the page.
  EXPECT_EQ(Output(), "PAGE\n");
}

TEST_F(PrinterDCTest, AQueuedJobCountsItsPages) {
  // Without a despooler the finished job stays queued, so EnumJobs still sees it.
  KeepQueued keep;
  {
    auto dc = PrinterDC::Create(u"Card", nullptr);
    ASSERT_TRUE(dc);
    // No output file: the job goes to the printer's queue.
    ASSERT_TRUE(dc->StartDoc(u"Queued"));
    for (int page = 0; page < 2; ++page) {
      ASSERT_TRUE(dc->StartPage());
      ASSERT_TRUE(dc->EndPage());
    }
    ASSERT_TRUE(dc->EndDoc());
  }
  std::vector<std::uint64_t> buffer(256);
  ASSERT_EQ(Jobs(buffer), 1u);
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
  EXPECT_EQ(job->TotalPages, 2u);
  EXPECT_EQ(platform::ToUtf8(job->pDocument), "Queued");
}

TEST_F(PrinterDCTest, ACardTheDriverCannotFinishNeverReachesTheQueue) {
  KeepQueued keep;
  auto dc = PrinterDC::Create(u"Card", nullptr);
  ASSERT_TRUE(dc);
  ASSERT_TRUE(dc->StartDoc(u"Broken card"));
  ASSERT_TRUE(dc->StartPage());
  ASSERT_TRUE(dc->EndPage());
  // Arms a single failure of the named driver call.
  fake_.fail_next("EndDoc");
  EXPECT_FALSE(dc->EndDoc());
  EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
  std::vector<std::uint64_t> buffer(256);
  // Zero, not ~0u: the enumeration works and the failed document left no job behind.
  EXPECT_EQ(Jobs(buffer), 0u);
}

TEST_F(PrinterDCTest, TheDriverSeesTheTopLeftRedInTheFirstLineRedLowest) {
  auto dc = OpenPage(u"Colours");
  ASSERT_TRUE(dc);
  ASSERT_TRUE(dc->FillRect({0, 0, 8, 4}, Rgb{255, 0, 0}));
  ASSERT_TRUE(dc->DrawLine({0, 39}, {63, 39}, 1, Rgb{0, 0, 255}));
  ASSERT_TRUE(dc->EndPage());
  LONG w = 0;
  auto page = Page(&w);
  // 64 pixels by 40 lines by 4 bytes: 10240.
  ASSERT_EQ(page.size(), 64u * 40 * 4);
  const std::uint8_t red[4] = {255, 0, 0};
  EXPECT_EQ(std::vector<std::uint8_t>(page.begin(), page.begin() + 3),
            std::vector<std::uint8_t>(red, red + 3));
  EXPECT_EQ(page[4 * 8], 255);  // ninth pixel of the first line is white
  EXPECT_EQ(page[4 * 8 + 1], 255);
  EXPECT_EQ(page[4 * 64 * 4 + 1], 255);  // so is the fifth line
  const std::size_t last = 4u * 64 * 39 + 4 * 30;
  EXPECT_EQ(page[last], 0);
  EXPECT_EQ(page[last + 2], 255);  // blue line at the bottom, blue in the third byte
  ASSERT_TRUE(dc->EndDoc());
}

// A picture drawn smaller than the page, at its own size or scaled, reaches
// the driver in its rectangle with the page white all round it.
TEST_F(PrinterDCTest, APictureSmallerThanThePageLeavesTheRestWhite) {
  // Rectangles are left, top, right, bottom with right and bottom exclusive, as the white check
  // below skips them.
  const struct {
    const char* file;
    RECTL rect;
  } cases[] = {
      {"red_blue.png", {24, 16, 40, 24}},        // its own size
      {"red_blue.jpg", {10, 5, 50, 35}},         // scaled up
      {"red_blue_odd.png", {3, 2, 16, 9}},       // its own odd size
      {"red_blue_clear.png", {20, 11, 54, 29}},  // transparent, scaled
      {"red_blue_then_green.pdf", {12, 8, 44, 24}},
  };
  for (const auto& c : cases) {
    std::string error;
    auto image =
        platform::gdi::ImageSource::Open(std::string(GDI_TESTDATA) + "/" + c.file, 0, &error);
    ASSERT_TRUE(image) << error;
    auto dc = OpenPage(u"Small");
    ASSERT_TRUE(dc);
    ASSERT_TRUE(dc->DrawImage(*image, c.rect)) << c.file;
    ASSERT_TRUE(dc->EndPage());
    LONG w = 0;
    const auto page = Page(&w);
    ASSERT_EQ(page.size(), 64u * 40 * 4);
    for (LONG y = 0; y < 40; ++y) {
      for (LONG x = 0; x < 64; ++x) {
        if (x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.bottom) continue;
        const std::uint8_t* px = &page[4 * (y * 64 + x)];
        ASSERT_TRUE(px[0] == 255 && px[1] == 255 && px[2] == 255)
            << c.file << ": pixel " << x << "," << y << " is not white";
      }
    }
    // Well inside the left of the picture it is red, red in the lowest byte.
    const std::uint8_t* left = &page[4 * ((c.rect.top + c.rect.bottom) / 2 * 64 + c.rect.left + 1)];
    EXPECT_GT(left[0], 200) << c.file;
    EXPECT_LT(left[2], 60) << c.file;
    ASSERT_TRUE(dc->EndDoc());
  }
}

TEST_F(PrinterDCTest, TextReachesTheDriverAndUntakenTextIsDrawnByTheEngine) {
  auto dc = OpenPage(u"Text");
  ASSERT_TRUE(dc);
  // Cleared after the device is set up so the log holds the text calls.
  fake_.clear();
  TextFont font;
  font.pixel_size = 20;
  TextOptions glyphs;
  glyphs.by_glyph_index = true;
  ASSERT_TRUE(dc->DrawText({2, 4}, font, "~1AB", {}));
  ASSERT_TRUE(dc->DrawText({30, 4}, font, "~1A", glyphs));
  ASSERT_TRUE(dc->EndPage());  // nothing drawn yet: both were taken
  LONG w = 0;
  // CountDark counts pixels whose green byte is below 128; zero over the whole page means the
  // engine drew nothing for the two texts.
  EXPECT_EQ(CountDark(Page(&w).data(), 64, {0, 0, 64, 40}), 0);

  ASSERT_TRUE(dc->StartPage());
  TextOptions opaque;
  opaque.opaque = RECTL{0, 30, 64, 40};
  opaque.background = Rgb{0, 0, 0};
  ASSERT_TRUE(dc->DrawText({2, 4}, font, "Hi", opaque));
  ASSERT_TRUE(dc->EndPage());
  auto page = Page(&w);
  EXPECT_GT(CountDark(page.data(), 64, {2, 4, 30, 28}), 10);
  // 64 pixels by 10 lines, 640: every pixel of the black band counts as dark.
  EXPECT_EQ(CountDark(page.data(), 64, {0, 30, 64, 40}), 64 * 10);

  // Lines of one font share their background top and bottom.
  const int bottom = static_cast<int>(4 + std::ceil(platform::gdi::MeasureText(font, "x").height));
  const std::string b = ",4,", e = "," + std::to_string(bottom);
  const std::string log = Log();
  EXPECT_NE(log.find("TextOut chars=~1AB bk=2" + b), std::string::npos) << log;
  EXPECT_NE(log.find("TextOut glyphs=97 20 36  bk=30" + b), std::string::npos) << log;
  EXPECT_NE(log.find("TextOut chars=Hi bk=2" + b), std::string::npos) << log;
  EXPECT_NE(log.find(e + " opaque=yes"), std::string::npos) << log;
  ASSERT_TRUE(dc->EndDoc());
}

TEST_F(PrinterDCTest, EscapesReachTheDriverWithTheirCount) {
  auto dc = PrinterDC::Create(u"Card", nullptr);
  ASSERT_TRUE(dc);
  fake_.clear();
  EXPECT_TRUE(dc->QueryEscape(PASSTHROUGH));
  const std::string track = "~2ABC";
  // The driver receives seven bytes, two more than the five given, and the call returns that
  // seven.
  EXPECT_EQ(dc->PassThrough({reinterpret_cast<const BYTE*>(track.data()), track.size()}), 7);
  std::vector<BYTE> huge(0x10000);
  // 0x10000 bytes are refused before reaching the driver: the expected log has only the two
  // escapes above.
  EXPECT_EQ(dc->PassThrough(huge), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Log(), "Escape 8 size=2\nEscape 19 size=7 data=~2ABC\n");
}

TEST_F(PrinterDCTest, ResetMakesTheNewDeviceFirstAndContinuesTheDocument) {
  auto dc = OpenPage(u"Two");
  ASSERT_TRUE(dc);
  // Refused while a page is open.
  EXPECT_FALSE(dc->Reset(nullptr));  // not inside a page
  ASSERT_TRUE(dc->EndPage());
  fake_.clear();
  ASSERT_TRUE(dc->Reset(nullptr));
  // The new device is enabled before the old one is disabled, and the document is started again on
  // the new device.
  EXPECT_EQ(Log(), EnableLog() +
                       "ResetPDEV\nDisableSurface\nDisablePDEV\n"
                       "StartDoc name=Two job=set device=yes\n");
  fake_.clear();
  // The new device fails to enable, so Reset fails with ERROR_INVALID_DATA and keeps the old
  // device.
  fake_.fail_next("EnablePDEV");
  EXPECT_FALSE(dc->Reset(nullptr));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
  ASSERT_TRUE(dc->StartPage());  // the old device carries on
  ASSERT_TRUE(dc->EndPage());
  ASSERT_TRUE(dc->EndDoc());
  // One page from before the reset, one from after it.
  EXPECT_EQ(Output(), "PAGE\nPAGE\n");
}

TEST_F(PrinterDCTest, WithoutARecordTheDriverGetsThePrintersDefaults) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Card", &printer, &admin));
  DWORD needed = 0;
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  // Rounds up to whole 8-byte elements, e.g. needed 300 gives 38 elements, 304 bytes.
  std::vector<std::uint64_t> info((needed + 7) / 8);
  ASSERT_TRUE(GetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info.data()), needed, &needed));
  std::vector<std::uint8_t> record(220);
  // A 220-byte record whose size field, little-endian, says 220; every other byte stays zero.
  platform::StoreLE16(record.data() + platform::kDevmodeWSizeOffset, 220);
  reinterpret_cast<PRINTER_INFO_2W*>(info.data())->pDevMode =
      reinterpret_cast<DEVMODEW*>(record.data());
  ASSERT_TRUE(SetPrinterW(printer, 2, reinterpret_cast<BYTE*>(info.data()), 0)) << GetLastError();
  ClosePrinter(printer);

  // No record given: the driver must be handed the one stored on the printer, which makes
  // EnablePDEV the log's first line.
  ASSERT_TRUE(PrinterDC::Create(u"Card", nullptr));
  EXPECT_EQ(Log().find("EnablePDEV name=Card devmode=yes"), 0u) << Log();
}

// A record handed over as bytes reaches the driver whole, and only when the
// bytes hold as much as the record says it has.
TEST_F(PrinterDCTest, ARecordAsBytesMustHoldTheSizeItStates) {
  std::vector<std::uint8_t> record(220);
  platform::StoreLE16(record.data() + platform::kDevmodeWSizeOffset, 220);
  // Each length is short of the 220 the record states; the error is reset first so the code
  // checked comes from this call.
  for (std::size_t given : {std::size_t{0}, std::size_t{40}, std::size_t{219}}) {
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(PrinterDC::Create(u"Card", std::span(record.data(), given))) << given;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << given;
  }
  // A refused record never reaches the driver.
  EXPECT_EQ(Log(), "");
  ASSERT_TRUE(PrinterDC::Create(u"Card", std::span<const std::uint8_t>(record)));
  EXPECT_EQ(Log().find("EnablePDEV name=Card devmode=yes"), 0u) << Log();
}

TEST_F(PrinterDCTest, FailuresAreReported) {
  // Only a failure code is required here, not a particular one.
  EXPECT_FALSE(PrinterDC::Create(u"No Such Printer", nullptr));
  EXPECT_NE(GetLastError(), ERROR_SUCCESS);
  EXPECT_FALSE(PrinterDC::Create(u"Broken", nullptr));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  auto dc = PrinterDC::Create(u"Card", nullptr);
  ASSERT_TRUE(dc);
  // StartPage before any StartDoc.
  EXPECT_FALSE(dc->StartPage());  // no document
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  EXPECT_FALSE(dc->EndDoc());
  // Drawing outside a document fails as well.
  EXPECT_FALSE(dc->DrawLine({0, 0}, {1, 1}, 0, Rgb{}));
}

TEST_F(PrinterDCTest, EngineServicesReachThePrintersSpoolerData) {
  HANDLE printer = nullptr;
  PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
  ASSERT_TRUE(OpenPrinterW(u"Card", &printer, &admin));
  const BYTE value[4] = {1, 2, 3, 4};
  ASSERT_EQ(SetPrinterDataW(printer, u"FormsCountSize", REG_BINARY, value, 4), ERROR_SUCCESS);
  std::u16string name = u"FormsCountSize";
  BYTE out[8] = {};
  DWORD type = 0, needed = 0;
  EXPECT_EQ(EngGetPrinterData(printer, name.data(), &type, out, sizeof(out), &needed),
            ERROR_SUCCESS);
  EXPECT_EQ(needed, 4u);
  EXPECT_EQ(out[3], 4);

  needed = 0;
  // The first call, with no buffer, fails and reports the size needed for the second.
  EXPECT_FALSE(EngGetPrinterDriver(printer, nullptr, 2, nullptr, 0, &needed));
  std::vector<std::uint64_t> info((needed + 7) / 8);
  ASSERT_TRUE(EngGetPrinterDriver(printer, nullptr, 2, reinterpret_cast<BYTE*>(info.data()), needed,
                                  &needed));
  EXPECT_EQ(platform::ToUtf8(reinterpret_cast<DRIVER_INFO_2W*>(info.data())->pDriverPath),
            driver_path_);

  DWORD returned = 0;
  needed = 0;
  // Only the size query is checked: the printer has at least one form.
  EngEnumForms(printer, 1, nullptr, 0, &needed, &returned);
  EXPECT_GT(needed, 0u);
  ClosePrinter(printer);
}

}  // namespace
