// One QApplication for a test binary of dialog code, made on first use.
// Dialog tests run on Qt's offscreen platform, chosen here so they never
// depend on a display or on how they were started.
#pragma once

#include <QApplication>
#include <cstdlib>

namespace testing_support {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "orvane-test";
  static char* argv[] = {name, nullptr};
  static const bool offscreen = ::setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0;
  (void)offscreen;
  static QApplication app(argc, argv);
  return app;
}

}  // namespace testing_support
