#include "cli/print_followup.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <vector>

#include "cli/job_progress.h"
#include "cli/sim_manager.h"
#include "install/package_paths.h"
#include "platform/base/text.h"
#include "platform/spooler/spooler.h"

namespace cli {
namespace {

// The newest card's picture files in the model's output folder.
std::vector<std::string> NewestCardFiles(const std::string& out_dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(out_dir, ec)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("card-", 0) == 0) names.push_back(name);
  }
  if (names.empty()) return {};
  std::sort(names.begin(), names.end());
  const std::string card = names.back().substr(0, 9);  // "card-NNNN"
  std::vector<std::string> files;
  for (const auto& n : names)
    if (n.rfind(card, 0) == 0) files.push_back(out_dir + "/" + n);
  return files;
}

}  // namespace

std::string PortOfPrinter(const std::u16string& printer) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(printer.c_str(), &h, nullptr)) return {};
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  std::vector<BYTE> buffer(needed);
  std::string port;
  if (needed && GetPrinterW(h, 2, buffer.data(), needed, &needed)) {
    auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    if (info->pPortName) port = platform::ToUtf8(info->pPortName);
  }
  ClosePrinter(h);
  return port;
}

bool EnsurePrinterReachable(const std::u16string& printer, std::string* error) {
  if (!IsDefaultSimPort(PortOfPrinter(printer))) return true;
  return StartSim(install::PathsFromRunningProgram(), DefaultSimPaths(), error);
}

int FollowQueuedCard(const std::u16string& printer, DWORD job_id, bool wait) {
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
  std::cout << "Card printed on \"" << name << "\"\n";
  if (IsDefaultSimPort(PortOfPrinter(printer))) {
    for (const auto& file : NewestCardFiles(DefaultSimPaths().out))
      std::cout << "  " << file << "\n";
  }
  return 0;
}

}  // namespace cli
