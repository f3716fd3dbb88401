#include "cli/print_followup.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <utility>
#include <vector>

#include "cli/job_progress.h"
#include "cli/sim_manager.h"
#include "cli/spooler_access.h"
#include "install/package_paths.h"
#include "platform/base/text.h"

namespace cli {

namespace fs = std::filesystem;

namespace {

// The card number in a picture file's name ("card-0012-front.png" is 12),
// 0 for other files.
int CardNumber(const std::string& name) {
  if (name.rfind("card-", 0) != 0) return 0;
  int number = 0;
  for (std::size_t i = 5; i < name.size() && i < 14 && name[i] >= '0' && name[i] <= '9'; ++i)
    number = number * 10 + (name[i] - '0');
  return number;
}

// The job a card was printed for, from its description; 0 when it names
// none or cannot be read.
std::uint32_t CardJob(const std::string& json_path) {
  std::ifstream in(json_path);
  auto card = nlohmann::json::parse(in, nullptr, false);
  if (card.is_discarded() || !card.is_object()) return 0;
  auto job = card.find("job");
  return job != card.end() && job->is_number_unsigned() ? job->get<std::uint32_t>() : 0;
}

// The picture files of the cards numbered above `after` with their card
// numbers, in card order; with a job, only that job's cards.
std::vector<std::pair<int, std::string>> CardFilesAfter(const std::string& out_dir, int after,
                                                        std::uint32_t job = 0) {
  std::error_code ec;
  std::vector<std::pair<int, std::string>> found;
  std::map<int, bool> ours;  // card number: printed for the job
  for (const auto& entry : fs::directory_iterator(out_dir, ec)) {
    std::string name = entry.path().filename().string();
    const int n = CardNumber(name);
    if (n <= after) continue;
    if (job) {
      auto known = ours.find(n);
      if (known == ours.end()) {
        char json[32];
        std::snprintf(json, sizeof json, "/card-%04d.json", n);
        known = ours.emplace(n, CardJob(out_dir + json) == job).first;
      }
      if (!known->second) continue;
    }
    found.emplace_back(n, out_dir + "/" + name);
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

std::string PortOfPrinter(const std::u16string& printer) {
  const auto opened = OpenedPrinter::Open(platform::ToUtf8(printer), Access::kLook);
  return opened ? PortOf(*opened) : "";
}

bool EnsurePrinterReachable(const std::u16string& printer, std::string* error) {
  if (!IsDefaultSimPort(PortOfPrinter(printer))) return true;
  return StartSim(install::PathsFromRunningProgram(), DefaultSimPaths(), error);
}

int NewestSimCard(const std::u16string& printer) {
  if (!IsDefaultSimPort(PortOfPrinter(printer))) return 0;
  const auto files = CardFilesAfter(DefaultSimPaths().out, 0);
  return files.empty() ? 0 : files.back().first;
}

int FollowQueuedCard(const std::u16string& printer, std::uint32_t job_id, bool wait,
                     int cards_before) {
  const std::string name = platform::ToUtf8(printer);
  if (!wait) {
    std::cout << "Queued job " << job_id << " on \"" << name << "\"\n";
    return 0;
  }
  const bool terminal = ::isatty(STDOUT_FILENO) != 0;
  switch (WaitForJob(name, job_id, terminal)) {
    case JobOutcome::kCancelled:
      std::cerr << "orvane print: job " << job_id << " was cancelled\n";
      return 130;
    case JobOutcome::kFailed: return 1;
    case JobOutcome::kDone: break;
  }
  if (!IsDefaultSimPort(PortOfPrinter(printer))) {
    std::cout << "Card printed on \"" << name << "\"\n";
    return 0;
  }
  // The model names the job of each card: others' cards printed meanwhile
  // are not this job's.
  const auto files = CardFilesAfter(DefaultSimPaths().out, cards_before, job_id);
  std::set<int> numbers;
  for (const auto& file : files) numbers.insert(file.first);
  const std::size_t cards = numbers.size();
  if (cards > 1)
    std::cout << cards << " cards printed on \"" << name << "\"\n";
  else
    std::cout << "Card printed on \"" << name << "\"\n";
  for (const auto& file : files) std::cout << "  " << file.second << "\n";
  return 0;
}

}  // namespace cli
