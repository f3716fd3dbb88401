// What a user gives the command that it refuses before anything is changed:
// printer names that would break every listing, port names no port monitor
// could open, and files it could not read or write.
#pragma once

#include <string>

#include "common/cardjob/track_checks.h"

namespace cli {

// Why a printer name cannot be used; empty when it can.
std::string PrinterNameProblem(const std::string& name);

// Why a port name cannot be used (with the form it should have); empty when
// it can.
std::string PortProblem(const std::string& port);

// The port name with a relative path (file:card.prn) made absolute, since
// the despooler sends the printer's jobs from another working directory.
std::string AbsolutePort(const std::string& port);

// Why a file given on the command line cannot be read or written; empty
// when it can ("no such file or directory", "permission denied", "is a
// directory").
std::string ReadableFileProblem(const std::string& path);
std::string WritableFileProblem(const std::string& path);

// The text with its control characters written as escapes, so that a
// message quoting it stays on one line.
using cardjob::Visible;

}  // namespace cli
