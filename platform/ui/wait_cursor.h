// The wait cursor for the length of a scope, as the host framework's
// CWaitCursor: construct it before a slow step, and the cursor returns when
// it goes out of scope.
//
// Use: { platform::ui::WaitCursor wait; SendCleaningJob(); }
#pragma once

#include <QApplication>
#include <QCursor>

namespace platform::ui {

class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace platform::ui
