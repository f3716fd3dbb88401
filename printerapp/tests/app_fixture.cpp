/*
 * Holds the loopback helpers and the printer-application fixture. SetUp runs in order: it requires
 * ipptool, starts the device model, installs "Orvane" on the model's port as the default printer,
 * stores ribbonType=4 with the orvane tool, picks a free port, starts the application with any
 * extra options and waits until it answers. Ipptool runs one test file against the printer's URI,
 * and PrintPngCard is a fixed use of it. TearDown releases the application before the device
 * model.
 */
#include "printerapp/tests/app_fixture.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>

#include "install/installer.h"
#include "testing/needs_tool.h"

namespace printerapp {
int FreeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port is left at zero by the value initialisation, so bind lets the system pick a free one,
  // and getsockname reads it back.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof addr;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) == 0)
    port = ntohs(addr.sin_port);
  ::close(fd);
  return port;
}

bool Answers(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A connection succeeds only while something is listening on the port.
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

void PrinterAppTest::SetUp() {
  ORVANE_NEEDS_TOOL(IPPTOOL, "cups-ipp-utils");
  sim_ = std::make_unique<e2e::SimProcess>(Path("sim"));
  ASSERT_TRUE(sim_->ok()) << "the device model did not start";
  install::InstallOptions options;
  options.printer_name = "Orvane";
  options.port = sim_->port();
  options.make_default = true;
  std::string error;
  ASSERT_TRUE(install::InstallPrinter(
      install::PathsFromBinDir(testing_support::BuildDir() + "/bin"), options, nullptr, &error))
      << error;
  // The stored ribbon is KO: jobs that name none print with it.
  e2e::ChildProcess set(testing_support::BuildDir() + "/bin/orvane",
                        {"printer", "set", "--printer", "Orvane", "--set", "ribbonType=4"},
                        Path("printer-set.log"));
  ASSERT_EQ(set.Wait(30000), 0) << set.Log();
  port_ = FreeLoopbackPort();
  ASSERT_NE(port_, 0);
  std::vector<std::string> args = {"server", "-o", "server-port=" + std::to_string(port_), "-o",
                                   "log-level=info"};
  // app_options_ only has an effect when it is filled before SetUp runs.
  for (const std::string& option : app_options_) {
    args.push_back("-o");
    args.push_back(option);
  }
  app_ = e2e::ChildProcess(testing_support::BuildDir() + "/bin/orvane-printer-app", args,
                           Path("app.out"));
  // SetUp waits up to 20 seconds for the server to accept connections and fails with the
  // application's log otherwise.
  ASSERT_TRUE(e2e::WaitUntil([this] { return Answers(port_); }, 20000)) << app_.Log();
}

void PrinterAppTest::TearDown() {
  // Assigning an empty process gives up the running application before the device model it uses is
  // reset.
  app_ = e2e::ChildProcess();
  sim_.reset();
}

bool PrinterAppTest::Ipptool(const std::string& test_file,
                             const std::map<std::string, std::string>& vars,
                             const std::string& document) {
  std::vector<std::string> args = {"-t"};
  for (const auto& [name, value] : vars) {
    args.push_back("-d");
    args.push_back(name + "=" + value);
  }
  if (!document.empty()) {
    args.push_back("-f");
    args.push_back(document);
  }
  args.push_back("ipp://localhost:" + std::to_string(port_) + "/ipp/print/Orvane");
  args.push_back(std::string(PRINTERAPP_TESTDATA) + "/" + test_file);
  // Each run writes its own log, ipptool1.log, ipptool2.log and so on, so earlier reports are not
  // overwritten.
  e2e::ChildProcess ipptool(IPPTOOL, args, Path("ipptool" + std::to_string(++runs_) + ".log"));
  const int status = ipptool.Wait(300000);
  if (status == 0) return true;
  // A failure report carries both ipptool's output and the application's log.
  ADD_FAILURE() << "ipptool " << test_file << " failed:\n"
                << ipptool.Log() << "\nThe printer application's log ("
                << Path("printerapp/orvane-printer-app.log") << "):\n"
                << app_.Log();
  return false;
}

bool PrinterAppTest::PrintPngCard(const std::string& png) {
  // Asks for a one-sided card with track "1" on the K ribbon and expects the message "The card is
  // printed.".
  return Ipptool("print-card.test",
                 {{"filetype", "image/png"},
                  {"sides", "one-sided"},
                  {"track", "1"},
                  {"ribbon", "K"},
                  {"state", "9"},
                  {"message", "The card is printed."}},
                 png);
}

}  // namespace printerapp
