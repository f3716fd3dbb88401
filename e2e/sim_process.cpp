/*
 * Runs the device model as a child process and talks to it over a Unix control socket, one request
 * line and one JSON answer line per connection. Get, State, Set and CardCount all go through
 * Request, which turns any connect, write, read or parse failure into {"ok": false}. The card
 * readers instead look at the files the model writes into out_, named by zero-padded card number.
 */
#include "e2e/sim_process.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/ports/fd_io.h"
#include "platform/ports/unique_fd.h"
#include "testing/temp_home.h"

namespace e2e {
namespace {

// Each write and each read on the control socket waits up to this long.
constexpr int kAnswerMs = 2000;

}  // namespace

SimProcess::SimProcess(const std::string& dir, int print_ms)
    : dir_(dir), socket_(dir + "/sim.sock"), control_(dir + "/ctl.sock"), out_(dir + "/out") {
  std::filesystem::create_directories(out_);
  process_ =
      ChildProcess(testing_support::BuildDir() + "/bin/orvane-printer-sim",
                   {"--listen", socket_, "--control", control_, "--state", dir + "/state.json",
                    "--out", out_, "--print-ms", std::to_string(print_ms)},
                   dir + "/sim.log");
  // Stops waiting early when the process exits, then asks once more, so a process that died leaves
  // ok_ false.
  ok_ = WaitUntil([this] { return Get().value("ok", false) || !process_.Running(); }, 5000) &&
        Get().value("ok", false);
}

nlohmann::json SimProcess::Request(const std::string& line) {
  const nlohmann::json failed = {{"ok", false}};
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  // sa is zero-filled, so a shorter path stays terminated; a path that long cannot be sent.
  if (control_.size() >= sizeof sa.sun_path) return failed;
  std::memcpy(sa.sun_path, control_.data(), control_.size());
  platform::ports::UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd || ::connect(fd.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) return failed;
  const std::string request = line + "\n";
  if (platform::ports::WriteAll(
          fd.get(),
          std::span(reinterpret_cast<const std::uint8_t*>(request.data()), request.size()),
          kAnswerMs)
          .error != 0) {
    return failed;
  }
  std::string answer;
  std::uint8_t buf[4096];
  // Reads until the newline, the peer closes, an error or timeout, or 1 MiB arrives; only the
  // first line is parsed.
  while (answer.find('\n') == std::string::npos && answer.size() < (1u << 20)) {
    auto r = platform::ports::ReadSome(fd.get(), buf, kAnswerMs);
    if (r.error != 0 || r.bytes == 0) break;
    answer.append(reinterpret_cast<const char*>(buf), r.bytes);
  }
  auto j = nlohmann::json::parse(answer.substr(0, answer.find('\n')), nullptr, false);
  return j.is_discarded() ? failed : j;
}

nlohmann::json SimProcess::Get() { return Request("get"); }

nlohmann::json SimProcess::State() {
  nlohmann::json j = Get();
  // A failed request gives an empty object, so value() calls on it fall back to their defaults.
  return j.value("ok", false) ? j["state"] : nlohmann::json::object();
}

bool SimProcess::Set(const std::string& changes) {
  return Request("set " + changes).value("ok", false);
}

int SimProcess::CardFiles() const {
  int n = 0;
  std::error_code ec;
  // A missing folder sets ec and counts 0 instead of throwing.
  for (const auto& e : std::filesystem::directory_iterator(out_, ec)) {
    n += e.path().extension() == ".json";
  }
  return n;
}

static std::filesystem::path CardFile(const std::string& dir, int number) {
  char name[32];
  // For example, 7 gives card-0007.json.
  std::snprintf(name, sizeof name, "card-%04d.json", number);
  return std::filesystem::path(dir) / name;
}

static nlohmann::json ReadCard(const std::filesystem::path& file) {
  std::ifstream in(file);
  auto j = nlohmann::json::parse(in, nullptr, false);
  // An empty path or a file that does not parse gives an empty object.
  return file.empty() || j.is_discarded() ? nlohmann::json::object() : j;
}

static bool HasBack(std::filesystem::path card) {
  // card-0007.json becomes card-0007-back.png beside it.
  card.replace_filename(card.stem().string() + "-back.png");
  return !card.empty() && std::filesystem::exists(card);
}

// Card files are numbered, so the last name in order is the last card.
static std::filesystem::path LastCardFile(const std::string& dir) {
  std::filesystem::path last;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
    // Paths compare by name; the zero padding makes name order match number order, so card-0010
    // sorts after card-0009.
    if (e.path().extension() == ".json" && e.path() > last) last = e.path();
  }
  return last;
}

nlohmann::json SimProcess::LastCard() const { return ReadCard(LastCardFile(out_)); }
bool SimProcess::LastCardHasBack() const { return HasBack(LastCardFile(out_)); }

nlohmann::json SimProcess::Card(int number) const { return ReadCard(CardFile(out_, number)); }
bool SimProcess::CardHasBack(int number) const { return HasBack(CardFile(out_, number)); }

// -1 when the model did not answer.
int SimProcess::CardCount() { return State().value("card_count", -1); }

}  // namespace e2e
