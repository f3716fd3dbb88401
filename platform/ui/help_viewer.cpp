/*
 * Emulates the host's ShellExecute for three kinds of target. The help viewer name goes to
 * HelpPageFor, which turns it into a local page. Web or mail addresses are opened as they are.
 * Plain paths start as detached programs when executable and otherwise open as file URLs. Every
 * open goes through Open, which prefers the test hook, then the desktop handler, then a built-in
 * HTML window for local files; results follow the host's codes.
 */
#include "platform/ui/help_viewer.h"

#include <unistd.h>

#include <QDialog>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/shell/shell.h"

namespace platform::ui {
namespace {

namespace fs = std::filesystem;

constexpr int kOpened = 42;  // any value above 32 means success
constexpr int kFileNotFound = 2;
constexpr int kNoAssociation = 31;

std::function<bool(const std::string&)>& DesktopOpener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsAddress(const std::string& file) {
  return file.find("://") != std::string::npos || file.rfind("mailto:", 0) == 0;
}

// A small window showing a local HTML page, for desktops without a browser.
void ShowBuiltInViewer(QWidget* owner, const QUrl& page) {
  // The window deletes itself when closed and is a child of owner; the function returns without
  // waiting for it.
  auto* window = new QDialog(owner, Qt::Window);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowTitle(QStringLiteral("Help"));
  auto* browser = new QTextBrowser(window);
  browser->setOpenLinks(true);
  browser->setSource(page);
  auto* layout = new QVBoxLayout(window);
  layout->addWidget(browser);
  window->resize(640, 480);
  window->show();
}

bool Open(QWidget* owner, const std::string& address) {
  // A set test hook replaces both the desktop and the built-in viewer. Web addresses fail when the
  // desktop cannot open them, since only local files reach the fallback.
  if (DesktopOpener()) return DesktopOpener()(address);
  if (platform::shell::OpenWithDesktop(address)) return true;
  QUrl url(QString::fromStdString(address));
  if (!url.isLocalFile()) return false;
  ShowBuiltInViewer(owner, url);
  return true;
}

std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toString().toStdString();
}

}  // namespace

std::string HelpPageFor(const std::string& parameters) {
  std::size_t split = parameters.find("::/");
  fs::path file = parameters.substr(0, split);
  std::error_code ec;
  if (split != std::string::npos) {
    // The topic must be a non-empty relative path with no ".." part, so the page stays inside the
    // help folder. For "/d/x.chm::/a.html" the page is "/d/help/a.html"; when that is not a
    // regular file, "/d/x.chm" itself is tried.
    fs::path topic = parameters.substr(split + 3);
    bool inside =
        !topic.empty() && topic.is_relative() &&
        std::none_of(topic.begin(), topic.end(), [](const fs::path& p) { return p == ".."; });
    if (!inside) return {};
    fs::path page = file.parent_path() / "help" / topic;
    if (fs::is_regular_file(page, ec)) return page.string();
  }
  return fs::is_regular_file(file, ec) ? file.string() : std::string();
}

int ShellExecute(QWidget* owner, const std::string& /*verb*/, const std::string& file,
                 const std::string& parameters, const std::string& /*directory*/, int /*show*/) {
  if (SameTextIgnoringCase(file, "Hh.exe")) {
    std::string page = HelpPageFor(parameters);
    if (page.empty()) return kFileNotFound;
    return Open(owner, FileUrl(page)) ? kOpened : kNoAssociation;
  }
  if (IsAddress(file)) return Open(owner, file) ? kOpened : kNoAssociation;
  std::error_code ec;
  if (!fs::exists(file, ec)) return kFileNotFound;
  // A directory passes exists and access but not is_regular_file, so it opens through the desktop
  // instead of being started.
  if (::access(file.c_str(), X_OK) == 0 && fs::is_regular_file(file, ec)) {
    pid_t pid = platform::shell::StartProgram(file, platform::shell::SplitCommandLine(parameters),
                                              {.detached = true, .stdout_path = {}});
    return pid > 0 ? kOpened : kNoAssociation;
  }
  return Open(owner, FileUrl(file)) ? kOpened : kNoAssociation;
}

void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> opener) {
  DesktopOpener() = std::move(opener);
}

}  // namespace platform::ui
