#pragma once

// The serial control's own thread, for the slow work on its line (opening a
// lost receiver again, finding the line's speed), so that no read waits for
// it. One job at a time. It is owned: stopping it, and the control's end,
// wait for the job to end, cancelling a device call that blocks so that the
// wait is short.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

class TLineThread {
 public:
  using TJob = std::function<void(const std::stop_token&)>;

  // `cancel` makes a device call that blocks the job return (the device's
  // Cancel); it is called from the thread that stops the job.
  explicit TLineThread(std::function<void()> cancel);
  ~TLineThread();
  TLineThread(const TLineThread&) = delete;
  TLineThread& operator=(const TLineThread&) = delete;

  // Runs `job` on a thread of its own, once the last job has ended. Throws
  // std::system_error when no thread can be had.
  void Start(TJob job);

  // A job was started and has not ended.
  [[nodiscard]] bool Running() const;

  // Asks the job to stop, and returns once it has ended.
  void Stop();

 private:
  std::function<void()> cancel_;
  mutable std::mutex lock_;
  std::condition_variable ended_;
  bool running_ = false;
  std::jthread thread_;
};
