// The dialog programs start small: their main() decides without Qt whether
// there is anything to show (no desktop, nothing to watch, a function that
// shows nothing) and loads their dialogs, Qt and all, only when there is.
// The dialogs live in a module beside libplatform.so whose one export is
// `int ENTRY(int argc, char** argv)`, the program's main as it was.
//
// Use: return RunDialogModule("libOvqMon_dialogs.so", "OvqMonDialogsMain", argc, argv);
#pragma once

#include <string>

namespace orvane_app {

// Whether another instance already holds the single-instance name the
// dialogs would take for `text` (prefix and name, upper-cased). Only a plain
// ASCII text is upper-cased here; for any other the answer is false and the
// dialogs decide by their own (Unicode) rules.
bool InstanceRunning(const std::string& text);

// The module's entry's exit code; 1 when the module cannot be loaded (the
// reason goes to the log).
int RunDialogModule(const char* module_file, const char* entry, int argc, char** argv);

}  // namespace orvane_app
