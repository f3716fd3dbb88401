// CUPS as the printer application's client: a private cupsd (its own
// configuration folder and a loopback port) with a driverless queue on the
// application prints a PDF with `lp`, and the card reaches the device model.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "printerapp/tests/app_fixture.h"
#include "testing/needs_tool.h"

namespace printerapp {
namespace {

constexpr char kCupsd[] = "/usr/sbin/cupsd";

int RunTool(const std::string& program, const std::vector<std::string>& args,
            const std::string& log) {
  e2e::ChildProcess child(program, args, log);
  const int status = child.Wait(60000);
  if (status != 0) ADD_FAILURE() << program << " failed:\n" << child.Log();
  return status;
}

TEST_F(PrinterAppTest, CupsPrintsAPdfThroughADriverlessQueue) {
  ORVANE_NEEDS_TOOL(kCupsd, "cups-daemon");
  const std::string dir = Path("cups");
  for (const char* sub : {"spool", "cache", "state", "log", "tmp"})
    std::filesystem::create_directories(dir + "/" + sub);
  // cupsd hands the job to its backend as the "lp" user: it must reach the
  // spooled file.
  ::chmod(home_.path().c_str(), 0755);
  ::chmod(dir.c_str(), 0755);
  ::chmod((dir + "/spool").c_str(), 0777);
  ::chmod((dir + "/tmp").c_str(), 01777);
  const int port = FreeLoopbackPort();
  std::ofstream(dir + "/cupsd.conf")
      << "Listen 127.0.0.1:" << port << "\nLogLevel info\nWebInterface No\nBrowsing No\n"
      << "Printcap " << dir << "/printcap\n"
      << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
      << "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
      << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(dir + "/cups-files.conf")
      << "ServerRoot " << dir << "\nRequestRoot " << dir << "/spool\nTempDir " << dir
      << "/tmp\nCacheDir " << dir << "/cache\nStateDir " << dir << "/state\nErrorLog " << dir
      << "/log/error_log\nAccessLog " << dir << "/log/access_log\nPageLog " << dir
      << "/log/page_log\n";
  e2e::ChildProcess cupsd(kCupsd, {"-f", "-c", dir + "/cupsd.conf", "-s", dir + "/cups-files.conf"},
                          Path("cupsd.out"));
  const std::string server = "127.0.0.1:" + std::to_string(port);
  const bool up = e2e::WaitUntil(
      [&] {
        // lpstat ends well either way; what it says tells.
        e2e::ChildProcess probe("/usr/bin/lpstat", {"-h", server, "-r"}, Path("lpstat.out"));
        return probe.Wait(5000) == 0 &&
               probe.Log().find("scheduler is running") != std::string::npos;
      },
      20000);
  if (!up) GTEST_SKIP() << "a private cupsd cannot run here:\n" << cupsd.Log();

  const std::string queue = "ipp://localhost:" + std::to_string(this->port()) + "/ipp/print/Orvane";
  ASSERT_EQ(RunTool("/usr/sbin/lpadmin",
                    {"-h", server, "-p", "Orvane", "-E", "-v", queue, "-m", "everywhere"},
                    Path("lpadmin.out")),
            0);
  // Without cups-filters CUPS converts nothing: the PDF goes as it is and
  // the application recognises it.
  ASSERT_EQ(RunTool("/usr/bin/lp",
                    {"-h", server, "-d", "Orvane", "-o", "raw", "-o", "sides=two-sided-long-edge",
                     std::string(PRINT_TESTDATA) + "/red_blue_then_green.pdf"},
                    Path("lp.out")),
            0);
  EXPECT_TRUE(e2e::WaitUntil([this] { return sim_->CardFiles() == 1; }, 120000))
      << "no card; CUPS's log is " << dir << "/log/error_log";
  EXPECT_TRUE(sim_->LastCardHasBack()) << sim_->LastCard().dump();
  // cupsd ends its backends when their jobs are cancelled; killed with a
  // job still open it would leave the backend waiting on for ever.
  // (Best effort: the test has said what it checks.)
  e2e::ChildProcess("/usr/bin/cancel", {"-h", server, "-a"}, Path("cancel.out")).Wait(10000);
  int probes = 0;
  e2e::WaitUntil(
      [&] {
        const std::string log = Path("jobs-" + std::to_string(++probes) + ".out");
        e2e::ChildProcess jobs("/usr/bin/lpstat", {"-h", server, "-o"}, log);
        return jobs.Wait(5000) == 0 && jobs.Log().empty();
      },
      10000);
}

}  // namespace
}  // namespace printerapp
