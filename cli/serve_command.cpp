// `orvane serve [--port N]` starts the printer application in the background:
// every installed printer becomes an IPP printer at
// ipp://localhost:N/ipp/print/NAME, with web pages at http://localhost:N/.
// `--auth-service NAME --admin-group GROUP` make its settings pages ask for a
// login of that group (the application keeps them for later starts),
// `--no-login` drops that again; `orvane serve --stop` ends it.
#include <grp.h>

#include <filesystem>
#include <iostream>
#include <optional>

#include "cli/commands.h"
#include "cli/messages.h"
#include "cli/printer_app.h"

namespace cli {
namespace {

struct ServeArgs {
  int port = kPrinterAppPort;
  bool stop = false;
  std::optional<std::string> auth_service;
  std::optional<std::string> admin_group;
  bool no_login = false;
};

// What the application is told of logins: nothing when the command line
// says nothing, so it keeps what it was told before.
std::vector<std::string> LoginOptions(const ServeArgs& a) {
  if (a.no_login) return {"auth-service=", "admin-group="};
  std::vector<std::string> options;
  if (a.auth_service) options.push_back("auth-service=" + *a.auth_service);
  if (a.admin_group) options.push_back("admin-group=" + *a.admin_group);
  return options;
}

void CheckLogin(const ServeArgs& a) {
  if (a.no_login && (a.auth_service || a.admin_group))
    Fail("--no-login cannot go with --auth-service or --admin-group", 2);
  for (const auto* given : {&a.auth_service, &a.admin_group}) {
    if (*given && (*given)->empty()) Fail("--auth-service and --admin-group need a name", 2);
  }
  // PAM reads the service's rules from the file of that name.
  if (a.auth_service) {
    const std::string& name = *a.auth_service;
    std::error_code ec;
    const bool file = name.find('/') == std::string::npos && name != "." && name != ".." &&
                      (std::filesystem::is_regular_file("/etc/pam.d/" + name, ec) ||
                       std::filesystem::is_regular_file("/usr/lib/pam.d/" + name, ec));
    if (!file) Fail("there is no login service " + Quoted(name) + " in /etc/pam.d");
  }
  if (a.admin_group && !::getgrnam(a.admin_group->c_str()))
    Fail("there is no group " + Quoted(*a.admin_group));
}

void Serve(const ServeArgs& a) {
  const install::PackagePaths package = install::PathsFromRunningProgram();
  std::string error;
  if (a.stop) {
    if (!PrinterAppRunning()) {
      std::cout << "The printer application is not running.\n";
      return;
    }
    if (!StopPrinterApp(package, &error)) Fail("cannot stop the printer application: " + error);
    std::cout << "The printer application has stopped.\n";
    return;
  }
  CheckLogin(a);
  const std::vector<std::string> login = LoginOptions(a);
  if (PrinterAppRunning()) {
    if (!login.empty())
      Fail(
          "cannot change the login: the printer application is running; "
          "stop it first with `orvane serve --stop`");
    std::cout << "The printer application is already running.\n";
    return;
  }
  if (!StartPrinterApp(package, a.port, login, &error))
    Fail("cannot start the printer application: " + error);
  std::cout << "The printer application is running: http://localhost:" << a.port
            << "/ (printers at ipp://localhost:" << a.port << "/ipp/print/NAME)\n";
}

}  // namespace

void AddServeCommand(CLI::App& app) {
  auto args = std::make_shared<ServeArgs>();
  auto* cmd = app.add_subcommand("serve", "Run the IPP printer application in the background");
  cmd->add_option("--port", args->port, "Port on localhost")
      ->check(CLI::Range(1, 65535))
      ->capture_default_str();
  cmd->add_flag("--stop", args->stop, "Stop the running printer application");
  cmd->add_option("--auth-service", args->auth_service,
                  "PAM service the settings pages check logins with (kept for later starts)");
  cmd->add_option("--admin-group", args->admin_group,
                  "Group whose members may use the settings pages (kept for later starts)");
  cmd->add_flag("--no-login", args->no_login,
                "Ask no login on the settings pages any more (forgets the two above)");
  cmd->callback([args] { Serve(*args); });
}

}  // namespace cli
