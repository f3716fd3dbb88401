// One QApplication for a test binary of dialog code, made on first use, on
// Qt's offscreen platform: the tests choose it themselves, so they run the
// same from ctest, by hand and in CI, with or without a display. Programs
// the test starts inherit the choice.
#pragma once

#include <QApplication>

namespace testing_support {

inline QApplication& QtApp() {
  static const bool offscreen = qputenv("QT_QPA_PLATFORM", "offscreen");
  (void)offscreen;
  static int argc = 1;
  static char name[] = "orvane-test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace testing_support
