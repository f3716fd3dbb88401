// The driver library as the engine loads it: a printer in a fresh state
// directory, the built libOvqNTdu.so as its driver, a device context and one
// printed card written to a file.
#include <gtest/gtest.h>

#include "common/devmode/tests/settings_test_support.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"
#include "platform/gdi/printer_dc.h"
#include "platform/spooler/admin.h"
#include "platform/spooler/spooler.h"
#include "render/core/card_forms.h"
#include "render/tests/stream_reader.h"
#include "testing/temp_home.h"

namespace render {
namespace {

using platform::gdi::PrinterDC;

// Each test gets a fresh TempHome. In it, SetUp registers the built library as a version 3 printer
// driver and adds a file port whose output goes inside that home. It then adds a printer named
// "Card" with that driver and port, and stores the shipped card list as printer data so forms can
// be resolved.
class RealDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string driver = platform::ToWide(testing_support::BuildDir() + "/lib/libOvqNTdu.so");
    std::u16string name = u"Orvane Card Printer", env = u"Linux", empty;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = env.data();
    info.pDriverPath = driver.data();
    // The same library path serves as both driver path and data file. The config file and monitor
    // name are empty strings.
    info.pDataFile = driver.data();
    info.pConfigFile = empty.data();
    info.pMonitorName = empty.data();
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<BYTE*>(&info)));
    std::string port = "file:" + home_.path() + "/port.out";
    ASSERT_TRUE(platform::spooler::AddPort(port, ""));
    std::u16string printer = u"Card", wide_port = platform::ToWide(port);
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = wide_port.data();
    p.pDriverName = name.data();
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<BYTE*>(&p));
    ASSERT_NE(h, nullptr);
    // Each card list value is stored as REG_BINARY. The first write that fails stops SetUp through
    // ASSERT, before ClosePrinter is reached.
    for (const auto& value : ShippedCardListValues()) {
      ASSERT_EQ(SetPrinterDataW(h, value.name.c_str(), REG_BINARY, value.bytes.data(),
                                static_cast<DWORD>(value.bytes.size())),
                ERROR_SUCCESS);
    }
    ClosePrinter(h);
  }

  testing_support::TempHome home_;
};

TEST_F(RealDevice, EngineLoadsTheDriverAndPrintsACard) {
  auto dc = PrinterDC::Create(u"Card", nullptr);
  ASSERT_TRUE(dc);
  // The page is 634 by 1011 pixels, the same size the fake-engine tests fill and count lines over.
  EXPECT_EQ(dc->PageSize().cx, 634);
  EXPECT_EQ(dc->PageSize().cy, 1011);
  EXPECT_EQ(dc->Caps().ulVersion, 0x4015u);
  EXPECT_EQ(dc->Caps().ulHorzRes, 634u);

  std::string out = home_.path() + "/card.prn";
  ASSERT_TRUE(dc->StartDoc(u"badge", platform::ToWide(out)));
  ASSERT_TRUE(dc->StartPage());
  ASSERT_TRUE(dc->FillRect(RECTL{10, 100, 300, 150}, platform::gdi::Rgb{0, 0, 0}));
  ASSERT_TRUE(dc->EndPage());
  ASSERT_TRUE(dc->EndDoc());
  // The device context is released before the output file is read back.
  dc.reset();

  std::vector<std::uint8_t> stream = testing::ReadFileBytes(out);
  std::vector<std::string> blocks = testing::Describe(stream);
  // Six blocks are expected. Block 2 is left unchecked, and the panel block is compared only in
  // its first 12 characters, so its record counts may vary.
  ASSERT_EQ(blocks.size(), 6u);
  EXPECT_EQ(blocks[0], "zero 512");
  EXPECT_EQ(blocks[1], "XZ");
  EXPECT_EQ(blocks[3], "J 2 127");
  EXPECT_EQ(blocks[4].substr(0, 12), "C3,10,200,0;");
  EXPECT_EQ(blocks[5], "j");
}

TEST_F(RealDevice, ResetBetweenFrontAndBackKeepsTheCard) {
  devmode::SettingsRecord two_sided = devmode::testing::With({"dmDuplex=2"});
  // The back's settings differ from the front's only by verticalOffset=4.
  devmode::SettingsRecord back = devmode::testing::With({"dmDuplex=2", "verticalOffset=4"});
  auto dc = PrinterDC::Create(u"Card", reinterpret_cast<const DEVMODEW*>(two_sided.bytes().data()));
  ASSERT_TRUE(dc);
  std::string out = home_.path() + "/duplex.prn";
  ASSERT_TRUE(dc->StartDoc(u"duplex", platform::ToWide(out)));
  ASSERT_TRUE(dc->StartPage());
  ASSERT_TRUE(dc->FillRect(RECTL{0, 100, 20, 101}, platform::gdi::Rgb{0, 0, 0}));
  ASSERT_TRUE(dc->EndPage());
  // Settings are swapped between the two pages of one document. The expected stream has one card
  // start and one card end, so the reset must not open a second card.
  ASSERT_TRUE(dc->Reset(reinterpret_cast<const DEVMODEW*>(back.bytes().data())));
  ASSERT_TRUE(dc->StartPage());
  ASSERT_TRUE(dc->FillRect(RECTL{0, 1010, 20, 1011}, platform::gdi::Rgb{0, 0, 0}));
  ASSERT_TRUE(dc->EndPage());
  ASSERT_TRUE(dc->EndDoc());
  dc.reset();

  // The whole description is compared, so any extra or missing block fails the test. Unlike the
  // first test, the expected stream has no leading zero block.
  std::vector<std::uint8_t> stream = testing::ReadFileBytes(out);
  // One card: the front drawn before the reset (100 blank lines above it),
  // the back after it, both placed with the new settings' offset.
  EXPECT_EQ(testing::Describe(stream),
            (std::vector<std::string>{"XZ", "W", "O-0016 o-0016", "J 2 127",
                                      "C3,10,192,0; records 1 (1) c", "F",
                                      "C3,10,-8,0; records 1 (1) c", "j"}));
}

}  // namespace
}  // namespace render
