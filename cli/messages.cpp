/*
 * Keeps a pointer to the command tree given by SetCommandTree and walks its parsed sub-commands to
 * name the command being run, so Fail and ReportParseError start each line with, for example,
 * "orvane cancel". Until SetCommandTree is called, messages fall back to plain "orvane". A refused
 * command line that stops at a level with user sub-commands gets the list of those commands; any
 * other parse error is reworded and ends with a pointer to that command's help.
 */
#include "cli/messages.h"

#include <cctype>
#include <iostream>

#include "cli/commands.h"
#include "platform/base/error_reason.h"

namespace cli {
namespace {

const CLI::App* g_root = nullptr;

// The innermost sub-command the parser took, and its name from "orvane" on.
struct Taken {
  const CLI::App* app;
  std::string name;
};
Taken Innermost(const CLI::App& root) {
  Taken taken{&root, "orvane"};
  // Without a filter, get_subcommands returns only the sub-commands that were parsed, so taking
  // the first one at each level follows the path the user typed.
  for (auto subs = root.get_subcommands(); !subs.empty(); subs = subs.front()->get_subcommands()) {
    taken.app = subs.front();
    taken.name += " " + taken.app->get_name();
  }
  return taken;
}

// The sub-commands a user may give after `app`; internal ones carry no group.
std::string CommandList(const CLI::App& app) {
  std::string list;
  for (const CLI::App* sub :
       app.get_subcommands([](const CLI::App* s) { return !s->get_group().empty(); }))
    list.append(list.empty() ? "" : ", ").append(sub->get_name());
  return list;
}

// The first letter is lowered only when the second is lower case: "Could not convert" becomes
// "could not convert", while an opening acronym such as "INI" stays as it is.
std::string LowerFirst(std::string text) {
  if (text.size() > 1 && std::isupper(static_cast<unsigned char>(text[0])) &&
      std::islower(static_cast<unsigned char>(text[1])))
    text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
  return text;
}

}  // namespace

void SetCommandTree(const CLI::App& root) { g_root = &root; }

std::string CommandName() { return g_root ? Innermost(*g_root).name : "orvane"; }

void Fail(const std::string& message, int status) {
  std::cerr << CommandName() << ": " << message << "\n";
  ExitWith(status);
}

std::string Reason(std::uint32_t code) { return platform::ErrorReason(code); }

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

CLI::Validator NumberFromOne(const std::string& message) {
  return CLI::Validator(
      [message](const std::string& text) -> std::string {
        // Accepts one to nine digits that are not all zeros: "7" and "007" pass, "0" and "000"
        // fail, and a ten-digit text is refused, so the value stays below one thousand million and
        // fits a uint32.
        const bool number = !text.empty() && text.size() <= 9 &&
                            text.find_first_not_of("0123456789") == std::string::npos &&
                            text.find_first_not_of('0') != std::string::npos;
        return number ? "" : message;
      },
      "NUMBER");
}

int ReportParseError(const CLI::App& root, const CLI::ParseError& error) {
  // Help and the version go where the parser sends them.
  if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success) ||
      dynamic_cast<const CLI::CallForHelp*>(&error) ||
      dynamic_cast<const CLI::CallForAllHelp*>(&error) ||
      dynamic_cast<const CLI::CallForVersion*>(&error)) {
    // root.exit prints the help or version text and returns the parser's own exit status.
    return root.exit(error);
  }
  const auto [at, name] = Innermost(root);
  const std::string commands = CommandList(*at);
  if (!commands.empty()) {
    const auto extra = at->remaining();
    // A leftover word not starting with "-" is taken as a mistyped command name; otherwise no
    // command was given at all.
    if (!extra.empty() && !extra.front().starts_with("-"))
      std::cerr << name << ": unknown command " << Quoted(extra.front())
                << "; the commands are: " << commands << "\n";
    else
      std::cerr << name << ": a command is needed; the commands are: " << commands << "\n";
    return 2;
  }
  std::cerr << name << ": " << LowerFirst(error.what()) << " (see `" << name << " --help`)\n";
  return 2;
}

}  // namespace cli
