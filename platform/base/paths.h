// Where the package keeps its state and its run-time lock files.
#pragma once

#include <string>

namespace platform {

// $ORVANE_HOME when set, else $XDG_STATE_HOME/orvane, else
// ~/.local/state/orvane. Not created here.
std::string StateDirectory();
// Lock files and sockets: <state>/run. Created on demand (mode 0700).
// Returns an empty string when it cannot be created.
std::string RuntimeDirectory();
// Creates a directory and its parents, each new one with mode 0700; true
// when it exists afterwards.
bool MakeDirectories(const std::string& path);
// A file name made from any text: a printer or mutex name never becomes a
// path. Safe characters are kept for readability, the rest is encoded, and a
// hash of the whole name keeps distinct names distinct.
std::string SafeFileName(const std::string& name);

}  // namespace platform
