// How the `orvane` command speaks. A failure is one line on standard error,
// "orvane COMMAND: what failed: why", with the reason in the words a Linux
// user knows ("permission denied", "no such file or directory"), never a
// host error text; a command that changes something says what it did in a
// sentence on standard output.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace cli {

// Remembers the command tree, so that messages name the command being run.
void SetCommandTree(const CLI::App& root);

// "orvane printer add": the program and the sub-commands given.
std::string CommandName();

// Prints "orvane COMMAND: MESSAGE" on standard error and ends the program
// with `status` (1: it failed; 2: the command line asks for what cannot be).
[[noreturn]] void Fail(const std::string& message, int status = 1);

// Why a platform call failed with this error code, in plain words.
std::string Reason(std::uint32_t code);

// A name in double quotes, as every message shows printer and value names.
std::string Quoted(const std::string& name);

// A validator for whole numbers from 1; anything else is refused with
// `message`.
CLI::Validator NumberFromOne(const std::string& message);

// Reports a command line the parser refused: an unknown or missing command
// lists the commands there are. Returns the exit status.
int ReportParseError(const CLI::App& root, const CLI::ParseError& error);

}  // namespace cli
