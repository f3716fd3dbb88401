// Opening documents and the help viewer, as the host's ShellExecute. Nothing
// goes through a shell: programs start through platform::shell with an
// argument vector, documents and web addresses open with the desktop's
// handler.
//
// The help viewer's parameter is "FILE::/TOPIC" (FILE is the driver's help
// file, with ".chm" for ".hlp"). The topics are HTML pages in the "help"
// folder beside FILE; the topic's page opens in the user's browser, or in a
// plain built-in viewer when no browser can be started. A topic that has no
// page opens FILE itself.
//
// Use: ShellExecute(dialog, "open", "Hh.exe", help_file + "::/" + topic, "", SW_SHOWNORMAL);
#pragma once

#include <functional>
#include <string>

#include "platform/base/types.h"

class QWidget;

namespace platform::ui {

inline constexpr int SW_SHOWNORMAL = 1;

// Returns a value above 32 on success, as the host does; 2 (file not found)
// or 31 (no association) otherwise.
int ShellExecute(QWidget* owner, const std::string& verb, const std::string& file,
                 const std::string& parameters, const std::string& directory, int show);

// The page a help parameter names: the topic's file when it exists, else the
// help file; empty when the parameter names nothing openable or the topic
// leaves the help folder.
std::string HelpPageFor(const std::string& parameters);

// Test hook: receives every address the shell would open (a file:// URL or a
// web address) instead of the desktop; returns whether it "opened".
void SetDesktopOpenerForTesting(std::function<bool(const std::string&)> opener);

}  // namespace platform::ui
