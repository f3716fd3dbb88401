// One QApplication for a test binary of dialog code, made on first use.
// The tests run on Qt's offscreen platform (orvane_test sets it).
#pragma once

#include <QApplication>

namespace testing_support {

inline QApplication& QtApp() {
  static int argc = 1;
  static char name[] = "orvane-test";
  static char* argv[] = {name, nullptr};
  static QApplication app(argc, argv);
  return app;
}

}  // namespace testing_support
