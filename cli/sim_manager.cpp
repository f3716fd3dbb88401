#include "cli/sim_manager.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/base/paths.h"
#include "platform/shell/shell.h"

namespace cli {
namespace {

constexpr char kSimProgram[] = "orvane-printer-sim";

pid_t ReadPid(const SimPaths& paths) {
  std::ifstream in(paths.pid_file);
  long pid = 0;
  if (!(in >> pid) || pid <= 0) return 0;
  return static_cast<pid_t>(pid);
}

// Whether pid is this state directory's device model. The pid file outlives
// a crash or a reboot, and its number may since belong to any process; only
// the model's own program started on our control socket may be signalled.
bool IsOurModel(pid_t pid, const SimPaths& paths) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code ec;
  std::string exe = std::filesystem::read_symlink(proc + "/exe", ec).filename().string();
  // A rebuilt program still runs as the old, deleted file.
  if (const auto deleted = exe.rfind(" (deleted)"); deleted != std::string::npos)
    exe.erase(deleted);
  if (ec || exe != kSimProgram) return false;
  std::ifstream in(proc + "/cmdline", std::ios::binary);
  std::vector<std::string> args;
  for (std::string arg; std::getline(in, arg, '\0');) args.push_back(arg);
  for (std::size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--control" && args[i + 1] == paths.control) return true;
  return false;
}

// The running model's pid, 0 when the pid file names no model of ours.
pid_t ModelPid(const SimPaths& paths) {
  const pid_t pid = ReadPid(paths);
  return pid > 0 && IsOurModel(pid, paths) ? pid : 0;
}

}  // namespace

bool SocketAnswers(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) {
    ::close(fd);
    return false;
  }
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

SimPaths DefaultSimPaths() {
  const std::string dir = platform::StateDirectory() + "/sim";
  return SimPaths{dir,          dir + "/printer.sock", dir + "/control.sock", dir + "/state.json",
                  dir + "/out", dir + "/sim.log",      dir + "/sim.pid"};
}

std::string DefaultSimPort() { return "sim:" + DefaultSimPaths().socket; }

bool IsDefaultSimPort(const std::string& port) { return port == DefaultSimPort(); }

bool SimRunning(const SimPaths& paths) {
  return ModelPid(paths) > 0 && SocketAnswers(paths.control);
}

bool StartSim(const install::PackagePaths& package, const SimPaths& paths, std::string* error) {
  if (SimRunning(paths)) return true;
  if (!platform::MakeDirectories(paths.out)) {
    if (error) *error = "cannot create " + paths.out;
    return false;
  }
  // Sockets of a model that died are stale; the new one binds afresh.
  ::unlink(paths.socket.c_str());
  ::unlink(paths.control.c_str());
  const std::string program = package.Program(kSimProgram);
  pid_t pid = platform::shell::StartProgram(program,
                                            {"--listen", paths.socket, "--control", paths.control,
                                             "--state", paths.state, "--out", paths.out},
                                            {true, paths.log});
  if (pid <= 0) {
    if (error) *error = "cannot start the device model " + program;
    return false;
  }
  std::ofstream(paths.pid_file) << pid << "\n";
  for (int i = 0; i < 500; ++i) {  // up to five seconds
    if (SocketAnswers(paths.socket) && SocketAnswers(paths.control)) return true;
    if (::kill(pid, 0) != 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (error) *error = "the device model did not start; see " + paths.log;
  return false;
}

bool StopSim(const SimPaths& paths, std::string* error) {
  const pid_t pid = ModelPid(paths);
  if (pid == 0) {
    ::unlink(paths.pid_file.c_str());
    return true;
  }
  ::kill(pid, SIGTERM);
  for (int i = 0; i < 500 && ::kill(pid, 0) == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (::kill(pid, 0) == 0) {
    if (error) *error = "the device model (pid " + std::to_string(pid) + ") did not stop";
    return false;
  }
  ::unlink(paths.pid_file.c_str());
  return true;
}

int SimControl(const install::PackagePaths& package, const SimPaths& paths,
               const std::vector<std::string>& args, std::string* output) {
  std::vector<std::string> all = {"ctl", paths.control};
  all.insert(all.end(), args.begin(), args.end());
  platform::shell::StartOptions options;
  // One file per run: two commands at once each read their own.
  if (output) options.stdout_path = paths.dir + "/ctl-" + std::to_string(::getpid()) + ".out";
  pid_t pid = platform::shell::StartProgram(package.Program(kSimProgram), all, options);
  if (pid <= 0) return 127;
  int code = 1;
  platform::shell::WaitForProgram(pid, 0xFFFFFFFF, &code);
  if (output) {
    std::ifstream in(options.stdout_path);
    output->assign(std::istreambuf_iterator<char>(in), {});
    ::unlink(options.stdout_path.c_str());
  }
  return code;
}

}  // namespace cli
