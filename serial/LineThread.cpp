#include "LineThread.h"

#include <chrono>
#include <utility>

TLineThread::TLineThread(std::function<void()> cancel) : cancel_(std::move(cancel)) {}

TLineThread::~TLineThread() { Stop(); }

void TLineThread::Start(TJob job) {
  Stop();
  {
    const std::lock_guard held(lock_);
    running_ = true;
  }
  try {
    thread_ = std::jthread([this, job = std::move(job)](const std::stop_token& stop) {
      job(stop);
      const std::lock_guard held(lock_);
      running_ = false;
      ended_.notify_all();
    });
  } catch (...) {
    const std::lock_guard held(lock_);
    running_ = false;
    throw;
  }
}

bool TLineThread::Running() const {
  const std::lock_guard held(lock_);
  return running_;
}

void TLineThread::Stop() {
  if (!thread_.joinable()) return;
  thread_.request_stop();
  std::unique_lock held(lock_);
  // The job may be about to enter the call it blocks in when it is first
  // cancelled, so the cancel is repeated until it has ended.
  while (running_) {
    held.unlock();
    cancel_();
    held.lock();
    ended_.wait_for(held, std::chrono::milliseconds(10), [this] { return !running_; });
  }
  held.unlock();
  thread_.join();
}
