// `orvane log [--printer NAME] [--job N] [--follow]`: a printer's log, or
// without --printer the package's own (installs, programs without a
// printer), the rotated older file first. --job keeps the lines of one job;
// --follow goes on printing lines as they are written, across a rotation,
// until the command is stopped.
#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/messages.h"
#include "platform/base/clock.h"
#include "platform/base/log.h"

namespace cli {
namespace {

struct LogOptions {
  std::string printer;
  std::uint32_t job = 0;
  bool follow = false;
};

constexpr std::uint32_t kFollowPollMs = 500;

// A line reads "L [time] [program pid] [Job n] text"; the job tag, when
// there is one, comes right after the second "] ".
bool OfJob(std::string_view line, std::uint32_t job) {
  if (job == 0) return true;
  std::size_t at = line.find("] ");
  if (at != std::string_view::npos) at = line.find("] ", at + 2);
  if (at == std::string_view::npos) return false;
  return line.substr(at + 2).starts_with("[Job " + std::to_string(job) + "] ");
}

// Reads one log file from where it was left and prints its complete lines;
// a line still being written waits for its end.
class LogFile {
 public:
  explicit LogFile(const std::string& path) : in_(path, std::ios::binary) {
    struct stat st {};
    if (in_ && ::stat(path.c_str(), &st) == 0) inode_ = st.st_ino;
  }
  bool open() const { return static_cast<bool>(in_.is_open()); }
  ino_t inode() const { return inode_; }

  // Returns how many lines it printed.
  int Print(std::uint32_t job) {
    int shown = 0;
    char buffer[4096];
    while (in_.read(buffer, sizeof buffer) || in_.gcount() > 0) {
      partial_.append(buffer, static_cast<std::size_t>(in_.gcount()));
      std::size_t start = 0;
      for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos;
           start = end + 1) {
        std::string_view line(partial_.data() + start, end + 1 - start);
        if (!OfJob(line, job)) continue;
        std::cout << line;
        ++shown;
      }
      partial_.erase(0, start);
    }
    in_.clear();  // at the end for now; the writer may add more
    std::cout.flush();
    return shown;
  }

 private:
  std::ifstream in_;
  ino_t inode_ = 0;
  std::string partial_;
};

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

void ShowLog(const LogOptions& o) {
  const std::string path = platform::log::FilePath(o.printer);
  int shown = 0;
  if (LogFile older(path + ".1"); older.open()) shown += older.Print(o.job);
  auto current = std::make_unique<LogFile>(path);
  shown += current->Print(o.job);
  if (!o.follow) {
    if (!current->open()) {
      std::cerr << "orvane log: nothing logged yet"
                << (o.printer.empty() ? "" : " for \"" + o.printer + "\"") << " (" << path << ")\n";
    } else if (o.job != 0 && shown == 0) {
      // Silence would look like a wrong job number or a broken log.
      std::cerr << "orvane log: no lines of job " << o.job << " in the log (" << path
                << "); a job that prints without trouble leaves none\n";
    }
    return;
  }
  for (;;) {
    Sleep(kFollowPollMs);
    current->Print(o.job);
    // A rotation moves the file away: what was written to it before the
    // move is printed above, and the new file is read from its start.
    const ino_t now = InodeOf(path);
    if (now != 0 && now != current->inode()) {
      current->Print(o.job);  // the last lines written before the move
      current = std::make_unique<LogFile>(path);
      current->Print(o.job);
    }
  }
}

}  // namespace

void AddLogCommand(CLI::App& app) {
  auto options = std::make_shared<LogOptions>();
  auto* cmd = app.add_subcommand("log", "Show the log of a printer or of the package");
  cmd->add_option("--printer", options->printer, "The printer whose log to show");
  cmd->add_option("--job", options->job, "Only the lines of this job")
      ->check(NumberFromOne("job ids are whole numbers from 1, as `orvane jobs` lists them"));
  cmd->add_flag("--follow", options->follow, "Keep showing lines as they are written");
  cmd->callback([options] { ShowLog(*options); });
}

}  // namespace cli
