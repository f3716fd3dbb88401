#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
  CLI::App app{"orvane: install Orvane card printers, print cards, read status"};
  bool version = false;
  app.add_flag("--version", version, "Print the version");
  CLI11_PARSE(app, argc, argv);
  std::cout << "orvane 0.1.0\n";
  return 0;
}
