// The printer application as IPP clients meet it, against the device model:
// its description, cards printed through the package's own path, refused
// values, held and cancelled jobs, the printer's errors as state reasons,
// and documents that are not what they claim.
#include <cups/raster.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/queue_state.h"
#include "platform/ports/port_lock.h"
#include "platform/spooler/despooler.h"
#include "platform/spooler/printer_store.h"
#include "printerapp/tests/app_fixture.h"

namespace printerapp {
namespace {

const std::string kImages = PRINT_TESTDATA;

// The printer application's test with a card held: the model reports its
// error 21 ("Wrong Ribbon Installed") and a PNG job waits processing with
// that title and the printer's reason.
class HeldCardTest : public PrinterAppTest {
 protected:
  void HoldCardInError() {
    ASSERT_TRUE(sim_->Set("error=21"));
    ASSERT_TRUE(Ipptool(
        "error-state.test",
        {{"filetype", "image/png"}, {"reason", "other"}, {"title", "Wrong Ribbon Installed"}},
        kImages + "/red_blue.png"));
  }
};

bool HasTrack(const nlohmann::json& card, int track, const std::string& text) {
  for (const auto& t : card.value("magnetic", nlohmann::json::array())) {
    if (t.value("track", 0) == track && t.value("text", "") == text && t.value("valid", false))
      return true;
  }
  return false;
}

std::uint32_t Crc32(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : bytes) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::string BigEndian(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
          static_cast<char>(v)};
}

// A PNG whose header claims 100000 × 100000 pixels.
void WriteHugePng(const std::string& path) {
  const std::string ihdr =
      "IHDR" + BigEndian(100000) + BigEndian(100000) + std::string("\x08\x00\x00\x00\x00", 5);
  // Sixteen zero bytes, deflated: the data ends long before the claimed size.
  const std::string idat = "IDAT" + std::string(
                                        "x\x9c"
                                        "c`@\x05\x00\x00\x10\x00\x01",
                                        11);
  std::ofstream(path, std::ios::binary)
      << "\x89PNG\r\n\x1a\n"
      << BigEndian(13) << ihdr << BigEndian(Crc32(ihdr)) << BigEndian(11) << idat
      << BigEndian(Crc32(idat)) << BigEndian(0) << "IEND" << BigEndian(Crc32("IEND"));
}

void WriteDamagedPdf(const std::string& path) {
  std::ofstream(path, std::ios::binary) << "%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 9 0 R\n";
}

TEST_F(PrinterAppTest, DescribesTheCardPrinterAsIppEverywhereClientsExpect) {
  EXPECT_TRUE(Ipptool("printer-attributes.test"));
}

// The ribbon default is the printer's stored ribbon whenever a client asks,
// not the one stored when the application first saw the printer.
TEST_F(PrinterAppTest, TheRibbonDefaultFollowsThePrintersStoredRibbon) {
  EXPECT_TRUE(Ipptool("ribbon-default.test", {{"ribbon", "KO"}}));
  for (const auto& [type, ribbon] : {std::pair{"2", "colored"}, std::pair{"0", "K"}}) {
    e2e::ChildProcess set(
        testing_support::BuildDir() + "/bin/orvane",
        {"printer", "set", "--printer", "Orvane", "--set", std::string("ribbonType=") + type},
        Path("ribbon-set.log"));
    ASSERT_EQ(set.Wait(30000), 0) << set.Log();
    EXPECT_TRUE(Ipptool("ribbon-default.test", {{"ribbon", ribbon}})) << ribbon;
  }
}

TEST_F(PrinterAppTest, PrintsTwoSidedCardsWithTheirTrackFromPdfAndPng) {
  // The PDF's second page is the back; the PNG's back is blank, and only
  // the KO ribbon's overlay panel puts something on it.
  struct Case {
    std::string file, type, ribbon;
    int ribbon_code;
  };
  const Case cases[] = {{kImages + "/red_blue_then_green.pdf", "application/pdf", "metallic", 4},
                        {kImages + "/red_blue.png", "image/png", "KO", 5}};
  int cards = 0;
  for (const Case& c : cases) {
    ASSERT_TRUE(Ipptool("print-card.test",
                        {{"filetype", c.type},
                         {"sides", "two-sided-long-edge"},
                         {"track", "1234567890"},
                         {"ribbon", c.ribbon},
                         {"state", "9"},
                         {"message", "The card is printed."}},
                        c.file))
        << c.type;
    EXPECT_EQ(sim_->CardFiles(), ++cards) << c.type << ": printed twice or lost";
    const nlohmann::json card = sim_->LastCard();
    EXPECT_TRUE(sim_->LastCardHasBack()) << c.type << ": " << card.dump();
    EXPECT_TRUE(HasTrack(card, 2, "1234567890")) << c.type << ": " << card.dump();
    EXPECT_EQ(card["ribbon"].value("code", 0), c.ribbon_code) << c.type << ": the job's ribbon";
  }
}

// The printer's despooler waits between jobs while the application runs, so
// no despooler is started for a job, and it ends with the application.
TEST_F(PrinterAppTest, ThePrintersDespoolerWaitsBetweenJobsAndEndsWithTheApplication) {
  using platform::spooler::DespoolerRunning;
  ASSERT_TRUE(e2e::WaitUntil([] { return DespoolerRunning("Orvane"); }, 20000));
  for (int card = 1; card <= 2; ++card) {
    ASSERT_TRUE(PrintPngCard(kImages + "/red_blue.png"));
    EXPECT_EQ(sim_->CardFiles(), card);
    EXPECT_TRUE(DespoolerRunning("Orvane")) << "it did not wait for the next job";
  }
  app_.Kill();
  EXPECT_TRUE(e2e::WaitUntil([] { return !DespoolerRunning("Orvane"); }, 20000));
}

// Two pages of PWG or Apple raster at 300 dpi in 8-bit grey, the size of the card's
// printable area: a dark front, a lighter back.
void WriteRaster(const std::string& path, cups_mode_t mode) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  cups_raster_t* raster = cupsRasterOpen(fd, mode);
  cups_page_header2_t header;
  cupsRasterInitPWGHeader(&header, pwgMediaForPWG("om_cr80_54.02x85.94mm"), "sgray_8", 300, 300,
                          "two-sided-long-edge", "normal");
  for (unsigned char shade : {0x40, 0xC0}) {
    cupsRasterWriteHeader2(raster, &header);
    std::vector<unsigned char> line(header.cupsBytesPerLine, shade);
    for (unsigned y = 0; y < header.cupsHeight; ++y)
      cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine);
  }
  cupsRasterClose(raster);
  ::close(fd);
}

TEST_F(PrinterAppTest, PrintsPwgAndAppleRasterAsTwoSidedCards) {
  struct Case {
    const char* type;
    cups_mode_t mode;
  };
  const Case cases[] = {{"image/pwg-raster", CUPS_RASTER_WRITE_PWG},
                        {"image/urf", CUPS_RASTER_WRITE_APPLE}};
  int cards = 0;
  for (const Case& c : cases) {
    WriteRaster(Path("card.ras"), c.mode);
    ASSERT_TRUE(Ipptool("print-card.test",
                        {{"filetype", c.type},
                         {"sides", "two-sided-long-edge"},
                         {"track", "42"},
                         {"ribbon", "K"},
                         {"state", "9"},
                         {"message", "The card is printed."}},
                        Path("card.ras")))
        << c.type;
    EXPECT_EQ(sim_->CardFiles(), ++cards) << c.type;
    EXPECT_TRUE(sim_->LastCardHasBack()) << c.type << ": " << sim_->LastCard().dump();
    EXPECT_TRUE(HasTrack(sim_->LastCard(), 2, "42")) << c.type << ": " << sim_->LastCard().dump();
  }
}

TEST_F(PrinterAppTest, ValidateJobRefusesWhatTheCardPrinterDoesNotTake) {
  EXPECT_TRUE(Ipptool("validate-job.test"));
}

TEST_F(PrinterAppTest, AHeldJobIsListedAndCancelledBeforeItPrints) {
  EXPECT_TRUE(Ipptool("hold-cancel.test", {{"filetype", "image/png"}}, kImages + "/red_blue.png"));
  EXPECT_EQ(sim_->CardFiles(), 0);
}

TEST_F(HeldCardTest, ThePrintersErrorIsAReasonUntilItIsCleared) {
  // The model's error 21 is the printer's "Wrong Ribbon Installed".
  ASSERT_NO_FATAL_FAILURE(HoldCardInError());
  EXPECT_EQ(sim_->CardFiles(), 0);
  ASSERT_TRUE(sim_->Set("clear"));
  EXPECT_TRUE(Ipptool("error-cleared.test"));
  EXPECT_EQ(sim_->CardFiles(), 1) << "the waiting card was lost or printed twice";
}

// A card deleted from the queue outside IPP (here `orvane cancel`) while the
// printer holds it never printed: the IPP job says so instead of "printed".
TEST_F(HeldCardTest, ACardCancelledOutsideIppEndsItsJobAborted) {
  ASSERT_NO_FATAL_FAILURE(HoldCardInError());
  e2e::ChildProcess cancel(testing_support::BuildDir() + "/bin/orvane",
                           {"cancel", "--printer", "Orvane"}, Path("cancel.log"));
  ASSERT_EQ(cancel.Wait(30000), 0) << cancel.Log();
  EXPECT_TRUE(
      Ipptool("job-aborted.test", {{"job", "1"}, {"message", "/cancelled before it printed/"}}));
  ASSERT_TRUE(sim_->Set("clear"));
  EXPECT_TRUE(Ipptool("error-cleared.test"));
  EXPECT_EQ(sim_->CardFiles(), 0);
}

// A card waiting for its port (another program holds it) is deleted from
// the queue at once by `orvane cancel`, with no "deleting" state in between:
// the IPP job still ends aborted, not "printed".
TEST_F(PrinterAppTest, ACardCancelledWhileWaitingForItsPortEndsItsJobAborted) {
  DWORD error = 0;
  auto other_user = std::make_unique<platform::ports::PortLock>(
      platform::ports::PortLock::Acquire(sim_->port(), error));
  ASSERT_TRUE(other_user->held()) << error;
  ASSERT_TRUE(Ipptool("submit.test", {{"filetype", "image/png"}}, kImages + "/red_blue.png"));
  ASSERT_TRUE(e2e::WaitUntil(
      [] { return e2e::QueueOf("Orvane").note.find("waiting for the port") != std::string::npos; },
      60000))
      << e2e::QueueOf("Orvane").jobs << " jobs";
  e2e::ChildProcess cancel(testing_support::BuildDir() + "/bin/orvane",
                           {"cancel", "--printer", "Orvane"}, Path("cancel.log"));
  ASSERT_EQ(cancel.Wait(30000), 0) << cancel.Log();
  EXPECT_TRUE(
      Ipptool("job-aborted.test", {{"job", "1"}, {"message", "/cancelled before it printed/"}}));
  EXPECT_EQ(e2e::QueueOf("Orvane").jobs, 0);
}

// SIGKILL to the printer's despooler the application keeps waiting (its
// keeper: the despooler it runs dies with it); how many were found.
int KillStayingDespoolers(pid_t app) {
  const std::string stay = std::string("--stay-while") + '\0' + std::to_string(app) + '\0';
  int killed = 0;
  DIR* proc = ::opendir("/proc");
  if (!proc) return 0;
  while (const dirent* entry = ::readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
    const std::string cmdline((std::istreambuf_iterator<char>(in)), {});
    if (cmdline.find(stay) != std::string::npos && ::kill(pid, SIGKILL) == 0) ++killed;
  }
  ::closedir(proc);
  return killed;
}

// The application and its despooler killed while the printer holds a
// spooled card: the card is not lost, and once the printer is ready the
// next command that looks at the queue sends it, once.
TEST_F(HeldCardTest, KilledWithItsDespoolerWhileACardIsHeldTheCardPrintsOnce) {
  ASSERT_NO_FATAL_FAILURE(HoldCardInError());
  ASSERT_GT(KillStayingDespoolers(app_.pid()), 0);
  app_.Kill();
  ASSERT_TRUE(e2e::WaitUntil([] { return !platform::spooler::DespoolerRunning("Orvane"); }, 10000));
  ASSERT_TRUE(sim_->Set("clear"));
  e2e::ChildProcess jobs(testing_support::BuildDir() + "/bin/orvane",
                         {"jobs", "--printer", "Orvane"}, Path("jobs.log"));
  ASSERT_EQ(jobs.Wait(30000), 0) << jobs.Log();
  EXPECT_TRUE(e2e::WaitUntil([this] { return sim_->CardFiles() >= 1; }, 60000))
      << "the spooled card was lost";
  EXPECT_TRUE(e2e::WaitUntil([] { return !platform::spooler::DespoolerRunning("Orvane"); }, 60000));
  EXPECT_EQ(sim_->CardFiles(), 1) << "printed twice";
}

TEST_F(PrinterAppTest, UntrustedJobsFailWithAReasonAndTheNextJobPrints) {
  WriteHugePng(Path("huge.png"));
  WriteDamagedPdf(Path("damaged.pdf"));
  struct Case {
    std::string file, type, track, ribbon, message;
  };
  const Case cases[] = {
      {Path("damaged.pdf"), "application/pdf", "1", "K", "/PDF document is damaged/"},
      // PAPPL looks at the data itself and refuses the text it finds.
      {kImages + "/not_an_image.txt", "application/pdf", "1", "K", "Job aborted."},
      {Path("huge.png"), "image/png", "1", "K", "/image too large/"},
      {kImages + "/truncated.jpg", "image/jpeg", "1", "K", "/JPEG/"},
      {kImages + "/red_blue.png", "image/png", "caf\xc3\xa9", "K", "/track 2 cannot carry/"},
      {kImages + "/red_blue.png", "image/png", "1", "gold", "/unknown ribbon/"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Ipptool("print-card.test",
                        {{"filetype", c.type},
                         {"sides", "one-sided"},
                         {"track", c.track},
                         {"ribbon", c.ribbon},
                         {"state", "8"},
                         {"message", c.message}},
                        c.file))
        << c.file;
  }
  EXPECT_EQ(sim_->CardFiles(), 0);
  EXPECT_TRUE(PrintPngCard(kImages + "/red_blue.png"));
  EXPECT_EQ(sim_->CardFiles(), 1);
}

}  // namespace
}  // namespace printerapp
