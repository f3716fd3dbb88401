/*
 * Registers the version subcommand and the --version flag, both giving the same fixed text.
 */
#include <iostream>

#include "cli/commands.h"

namespace cli {

void AddVersionCommand(CLI::App& app) {
  auto* cmd = app.add_subcommand("version", "Print the package version");
  cmd->callback([] { std::cout << "orvane 0.1.0\n"; });
  app.set_version_flag("--version", "orvane 0.1.0");
}

}  // namespace cli
