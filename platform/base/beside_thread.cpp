#include "platform/base/beside_thread.h"

#include <pthread.h>
#include <sched.h>

#include <exception>
#include <utility>

namespace platform {

struct BesideThread::Started {
  std::function<void()> work;
  cpu_set_t allowed;  // the caller's cores, given back once the thread runs
  pthread_t thread;
  std::exception_ptr failure;  // what the work threw, thrown again by Join
};

namespace {

void* Run(void* arg) {
  auto* started = static_cast<BesideThread::Started*>(arg);
  if (CPU_COUNT(&started->allowed) > 0)
    pthread_setaffinity_np(pthread_self(), sizeof started->allowed, &started->allowed);
  try {
    started->work();
  } catch (...) {
    started->failure = std::current_exception();
  }
  return nullptr;
}

// Whether a thread was made to run started->work: on another core when the
// caller may use more than one, else wherever the system puts it.
bool StartElsewhere(BesideThread::Started* started) {
  CPU_ZERO(&started->allowed);
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) == 0) {
    bool made = false;
    if (sched_getaffinity(0, sizeof started->allowed, &started->allowed) == 0) {
      cpu_set_t elsewhere = started->allowed;
      const int here = sched_getcpu();
      if (here >= 0 && here < CPU_SETSIZE && CPU_COUNT(&elsewhere) > 1) CPU_CLR(here, &elsewhere);
      made = pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere) == 0 &&
             pthread_create(&started->thread, &attr, Run, started) == 0;
    }
    pthread_attr_destroy(&attr);
    if (made) return true;
  }
  CPU_ZERO(&started->allowed);
  return pthread_create(&started->thread, nullptr, Run, started) == 0;
}

}  // namespace

BesideThread::BesideThread(std::function<void()> work)
    : started_(std::make_unique<Started>(Started{std::move(work), {}, {}, nullptr})) {
  if (StartElsewhere(started_.get())) return;
  std::unique_ptr<Started> here = std::move(started_);
  here->work();
}

BesideThread::~BesideThread() {
  if (!started_) return;
  pthread_join(started_->thread, nullptr);  // what it threw goes unseen
}

void BesideThread::Join() {
  if (!started_) return;
  pthread_join(started_->thread, nullptr);
  const std::exception_ptr failure = started_->failure;
  started_.reset();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace platform
