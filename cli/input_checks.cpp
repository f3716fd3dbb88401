/*
 * Checks run before anything changes. Each returns empty text when the input is usable, or
 * otherwise a phrase to quote in the message. Names are tested through a UTF-16 round trip, ports
 * by their kind prefix, and files with stat and access.
 */
#include "cli/input_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "platform/base/text.h"
#include "platform/spooler/admin.h"
#include "platform/store/values.h"

namespace cli {
namespace {

constexpr const char* kPortForms = "use usb:DEVICE, socket:HOST:PORT, file:PATH or sim:SOCKET";

// C0 controls below 0x20, DEL, and the C1 range 0x80 to 0x9F.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

bool HasControl(const std::u16string& text) {
  for (char16_t c : text)
    if (IsControl(c)) return true;
  return false;
}

// "HOST:PORT" with a host and a port number from 1 to 65535; an IPv6
// address is written in brackets, "[::1]:9100".
bool IsHostAndPort(std::string_view address) {
  // rfind keeps an IPv6 host's colons in the host: "[::1]:9100" gives host "[::1]" and port
  // "9100"; a colon at 0 means an empty host.
  const std::size_t colon = address.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view host = address.substr(0, colon), port = address.substr(colon + 1);
  if (host == "[]") return false;
  // At most five digits keeps stol from overflowing; "99999" passes this test and fails the range
  // test below.
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != port.npos)
    return false;
  const long number = std::stol(std::string(port));
  return number >= 1 && number <= 65535;
}

// strerror's words, lower-cased as the rest of the message.
std::string ErrnoWords(int error) {
  std::string words = std::strerror(error);
  // Lower-cases only the first letter, so "No such file or directory" becomes "no such file or
  // directory".
  if (!words.empty())
    words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
  return words;
}

}  // namespace

std::string AbsolutePort(const std::string& port) {
  const std::string kind = platform::spooler::PortKind(port);
  // Socket ports and text with no known kind stay as given, and so does a path starting with "/";
  // run from /tmp, "file:card.prn" becomes "file:/tmp/card.prn".
  if (kind == "socket" || kind.empty()) return port;
  const std::string path = port.substr(kind.size() + 1);
  if (path.starts_with("/")) return port;
  return kind + ":" + std::filesystem::absolute(path).lexically_normal().string();
}

std::string ReadableFileProblem(const std::string& path) {
  struct stat st {};
  // A failed stat reports its own errno, such as a missing file.
  if (::stat(path.c_str(), &st) != 0) return ErrnoWords(errno);
  if (S_ISDIR(st.st_mode)) return "is a directory";
  if (::access(path.c_str(), R_OK) != 0) return ErrnoWords(errno);
  return {};
}

std::string WritableFileProblem(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return "is a directory";
    return ::access(path.c_str(), W_OK) == 0 ? "" : ErrnoWords(errno);
  }
  // Any stat failure other than a missing file is reported as it is.
  if (errno != ENOENT) return ErrnoWords(errno);
  // A new file: its directory must exist and take it.
  std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // A bare file name such as "out.prn" lives in the current directory.
  if (dir.empty()) dir = ".";
  if (::stat(dir.c_str(), &st) != 0) return "no such directory " + dir.string();
  if (!S_ISDIR(st.st_mode)) return dir.string() + " is not a directory";
  // Creating an entry needs write and search permission on the directory.
  if (::access(dir.c_str(), W_OK | X_OK) != 0) return ErrnoWords(errno);
  return {};
}

std::string PrinterNameProblem(const std::string& name) {
  if (name.empty()) return "a printer needs a name";
  const std::u16string wide = platform::ToWide(name);
  // A text that does not survive the conversion to UTF-16 and back is not valid UTF-8.
  if (platform::ToUtf8(wide) != name) return "the printer name is not valid UTF-8 text";
  if (HasControl(wide))
    return "the printer name \"" + Visible(name) +
           "\" holds a control character (tab, newline, ...); use printable characters";
  // The limit counts UTF-16 units, not bytes.
  if (wide.size() > platform::store::kMaxNameChars)
    return "the printer name is longer than " + std::to_string(platform::store::kMaxNameChars) +
           " characters";
  return {};
}

std::string PortProblem(const std::string& port) {
  const std::string kind = platform::spooler::PortKind(port);
  // No known kind prefix, or a control character anywhere, is refused with the accepted forms.
  if (kind.empty() || HasControl(platform::ToWide(port)))
    return "\"" + Visible(port) + "\" is no port: " + kPortForms;
  if (kind == "socket" && !IsHostAndPort(std::string_view(port).substr(kind.size() + 1)))
    return "\"" + port +
           "\" is no socket port: use socket:HOST:PORT with a port number from 1 to 65535";
  return {};
}

}  // namespace cli
