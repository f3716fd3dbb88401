#include "platform/base/beside_thread.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace platform {

struct BesideThread::Started {
  std::function<void()> work;
  cpu_set_t allowed;  // the caller's cores, given back once the thread runs
  pthread_t thread;
};

namespace {

void* Run(void* arg) {
  auto* started = static_cast<BesideThread::Started*>(arg);
  if (CPU_COUNT(&started->allowed) > 0)
    pthread_setaffinity_np(pthread_self(), sizeof started->allowed, &started->allowed);
  started->work();
  return nullptr;
}

// Whether a thread was made to run started->work.
bool StartElsewhere(BesideThread::Started* started) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  CPU_ZERO(&started->allowed);
  if (sched_getaffinity(0, sizeof started->allowed, &started->allowed) == 0) {
    cpu_set_t elsewhere = started->allowed;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE && CPU_COUNT(&elsewhere) > 1) CPU_CLR(here, &elsewhere);
    pthread_attr_setaffinity_np(&attr, sizeof elsewhere, &elsewhere);
  }
  const bool made = pthread_create(&started->thread, &attr, Run, started) == 0;
  pthread_attr_destroy(&attr);
  return made;
}

}  // namespace

BesideThread::BesideThread(std::function<void()> work)
    : started_(std::make_unique<Started>(Started{std::move(work), {}, {}})) {
  if (StartElsewhere(started_.get())) return;
  std::unique_ptr<Started> here = std::move(started_);
  here->work();
}

BesideThread::~BesideThread() { Join(); }

void BesideThread::Join() {
  if (!started_) return;
  pthread_join(started_->thread, nullptr);
  started_.reset();
}

}  // namespace platform
