/*
 * Checks that `orvane print` makes before it draws a card. Each check throws PrintFailure, with
 * status 2 when the arguments are at fault and 1 otherwise. ChoosePages turns --pages into 0-based
 * PDF pages and may fill in the back file. CheckOutput sizes the job through JobBytes and
 * FreeSpaceProblem.
 */
#include "cli/print_checks.h"

#include <sys/statvfs.h>

#include <cstdio>
#include <filesystem>

#include "cli/input_checks.h"
#include "cli/messages.h"
#include "cli/print_card.h"
#include "common/cardjob/track_checks.h"
#include "common/devmode/settings_layout.h"
#include "platform/gdi/image_source.h"
#include "platform/store/database.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

int Copies(const devmode::SettingsRecord& merged) {
  // A copies field of 0 or below counts as one copy, so JobBytes never sizes a job at zero bytes.
  return std::max<int>(1, merged.I16(devmode::off::kCopies));
}

[[noreturn]] void Refuse(const std::string& message, int status = 1) {
  throw PrintFailure{message, status};
}

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  // Binary megabytes with one decimal: 1000 copies of kCardBytes, 524288000 bytes, print as "500.0
  // MB".
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

// The nearest directory that exists at or above the path.
fs::path ExistingDirectory(fs::path path) {
  std::error_code ec;
  path = fs::absolute(path, ec);
  // Climbs until a directory is found, and stops at the root because the root is its own parent;
  // for /tmp/new/out.bin with only /tmp existing this gives /tmp.
  while (!path.empty() && !fs::is_directory(path, ec) && path != path.parent_path())
    path = path.parent_path();
  return path.empty() ? fs::path("/") : path;
}

// A page number from 1 as written, 0-based.
int PageNumber(const std::string& text, const std::string& pages) {
  // Six digits at most keep stoi within int, and page 0, signs and spaces are refused; "3" gives
  // page index 2.
  if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != text.npos ||
      std::stoi(text) < 1)
    Refuse("--pages wants FRONT[,BACK] page numbers from 1, not " + Quoted(pages), 2);
  return std::stoi(text) - 1;
}

bool IsPdf(const std::string& path) {
  return platform::gdi::ImageFileKind(path) == platform::gdi::ImageKind::Pdf;
}

}  // namespace

PdfPages ChoosePages(const std::string& pages, const std::string& front, std::string& back) {
  if (pages.empty()) return {};
  const std::size_t comma = pages.find(',');
  PdfPages chosen;
  // The number is parsed before the PDF test, so a malformed --pages is reported even for a
  // picture.
  chosen.front = PageNumber(pages.substr(0, comma), pages);
  if (!IsPdf(front)) Refuse("--pages chooses pages of a PDF file; " + front + " is not one", 2);
  if (comma == std::string::npos) return chosen;
  chosen.back = PageNumber(pages.substr(comma + 1), pages);
  // A back page with no back file reuses the front PDF by filling in the caller's back string.
  if (back.empty())
    back = front;
  else if (!IsPdf(back))
    Refuse("--pages gives a back page, but " + back + " is not a PDF file", 2);
  return chosen;
}

void CheckCopies(const devmode::SettingsRecord& merged) {
  const int copies = Copies(merged);
  if (copies > kMaxCopies)
    Refuse(std::to_string(copies) + " copies are more than one job may print (at most " +
               std::to_string(kMaxCopies) + ")",
           2);
}

void CheckTracks(const std::string (&tracks)[3], const devmode::SettingsRecord& merged,
                 const std::string& printer) {
  if (auto problem = cardjob::CheckTracks(tracks, merged, printer))
    Refuse(problem->message, problem->bad_text ? 2 : 1);
}

std::string FreeSpaceProblem(const std::string& path, std::uint64_t bytes) {
  const fs::path dir = ExistingDirectory(path);
  struct statvfs st {};
  if (::statvfs(dir.c_str(), &st) != 0) return {};  // nothing known: the write will tell
  // Blocks available to unprivileged users times the fragment size; widening before multiplying
  // keeps 32-bit fields from overflowing.
  const std::uint64_t free = std::uint64_t{st.f_bavail} * st.f_frsize;
  if (free >= bytes) return {};
  return "not enough free space in " + dir.string() + ": the job needs up to " + Megabytes(bytes) +
         ", " + Megabytes(free) + " are free";
}

std::uint64_t JobBytes(const devmode::SettingsRecord& merged) {
  return static_cast<std::uint64_t>(Copies(merged)) * kCardBytes;
}

void CheckOutput(const std::string& to_file, const devmode::SettingsRecord& merged) {
  if (!to_file.empty()) {
    if (std::string problem = WritableFileProblem(to_file); !problem.empty())
      Refuse("cannot write " + to_file + ": " + problem);
  }
  // Without --to-file the spool directory's file system is measured instead; writability is tested
  // first, so a bad path is reported as such.
  const std::string where = to_file.empty() ? platform::store::SpoolDirectory() : to_file;
  if (std::string problem = FreeSpaceProblem(where, JobBytes(merged)); !problem.empty())
    Refuse(problem);
}

}  // namespace cli
