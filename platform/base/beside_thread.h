// A thread for work that runs beside its caller: decoding a picture while
// the command sets up its printer and page.
//
// A new thread is woken on its parent's core. While the parent keeps that
// core busy, the thread can wait there until the scheduler's next tick
// (4 ms on a 250 Hz kernel), longer than the work it was started to overlap.
// So the thread starts on any other core the process may use, and is free to
// move anywhere once it runs.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class BesideThread {
 public:
  // Starts work at once. When no thread can be made, work runs here, before
  // the constructor returns.
  explicit BesideThread(std::function<void()> work);
  ~BesideThread();  // waits for the work; what it threw is dropped
  BesideThread(const BesideThread&) = delete;
  BesideThread& operator=(const BesideThread&) = delete;

  // Waits until the work is done, and throws what the work threw. Safe to
  // call again.
  void Join();

  struct Started;  // what the thread reads; named here for its entry point

 private:
  std::unique_ptr<Started> started_;  // null once joined, or when the work ran here
};

}  // namespace platform
