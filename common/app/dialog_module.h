// The dialog programs start small: their main() decides without Qt whether
// there is anything to show (no desktop, nothing to watch, a function that
// shows nothing) and loads their dialogs, Qt and all, only when there is.
// The dialogs live in a module beside libplatform.so whose one export is
// `int ENTRY(int argc, char** argv)`, the program's main as it was.
//
// Use: return RunDialogModule("libOvqMon_dialogs.so", "OvqMonDialogsMain", argc, argv);
#pragma once

namespace orvane_app {

// The module's entry's exit code; 1 when the module cannot be loaded (the
// reason goes to the log).
int RunDialogModule(const char* module_file, const char* entry, int argc, char** argv);

}  // namespace orvane_app
