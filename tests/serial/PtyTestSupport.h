#pragma once

// Real pseudo-terminals, environment variables and event pumping for the
// serial tests. Everything here is per test and per process, so the tests
// can run in parallel.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Runs the event loop until `done` holds or a generous deadline passes; no
// test relies on how long anything takes, only on it happening eventually.
inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ::usleep(1000);
  }
  return true;
}

// A pseudo-terminal pair. The test plays the receiver on the master side; the
// slave is the serial device under test. The slave stays open here too, so
// the test can read its terminal settings and its input queue.
class TPty {
 public:
  TPty() {
    char name[256] = {};
    if (::openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    path_ = name;
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  }
  ~TPty() { Close(); }
  TPty(const TPty&) = delete;
  TPty& operator=(const TPty&) = delete;

  const std::string& Path() const { return path_; }
  int Master() const { return master_; }
  int Slave() const { return slave_; }

  // Writes all of `bytes`, letting the event loop run while the line is full.
  bool Write(std::string_view bytes) {
    return PumpUntil([&] {
      while (!bytes.empty()) {
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
      }
      return true;
    });
  }

  // Bytes the line holds that no reader has taken yet.
  int Queued() const {
    int queued = 0;
    ::ioctl(slave_, FIONREAD, &queued);
    return queued;
  }

  termios Settings() const {
    termios tio{};
    ::tcgetattr(slave_, &tio);
    return tio;
  }

  // The receiver goes away: both ends close, the device node disappears.
  void Close() {
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
    master_ = slave_ = -1;
  }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::string path_;
};

// Sets an environment variable for one scope and puts the old value back.
class TEnvVar {
 public:
  TEnvVar(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    Set(value);
  }
  ~TEnvVar() { Set(old_); }
  TEnvVar(const TEnvVar&) = delete;
  TEnvVar& operator=(const TEnvVar&) = delete;

  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

// Points `link` at `target`, replacing what it pointed at in one step, as a
// device manager's stable name does when a receiver is plugged in again.
inline void PointLink(const std::string& link, const std::string& target) {
  const std::string temporary = link + ".new";
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), link.c_str()) != 0) {
    throw std::runtime_error("cannot point " + link + " at " + target);
  }
}

// The receiver simulator as a child process, its standard output on a pipe.
class TSimProcess {
 public:
  explicit TSimProcess(const std::vector<std::string>& args) {
    int out[2];
    if (::pipe(out) != 0) throw std::runtime_error("pipe");
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> argv;
      static std::string program = SATWATCHER_SIM_PATH;
      argv.push_back(program.data());
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    ::close(out[1]);
    stdout_ = out[0];
  }
  ~TSimProcess() {
    if (pid_ > 0 && !status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (stdout_ >= 0) ::close(stdout_);
  }
  TSimProcess(const TSimProcess&) = delete;
  TSimProcess& operator=(const TSimProcess&) = delete;

  // The first line of its output: the device to read.
  std::string FirstLine() {
    std::string line;
    char c = 0;
    pollfd p{stdout_, POLLIN, 0};
    while (::poll(&p, 1, 10000) > 0 && ::read(stdout_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  void Signal(int signal) const { ::kill(pid_, signal); }

  // Waits for it to end (bounded); the raw wait status, or nothing.
  std::optional<int> Wait(int timeoutMs = 10000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!status_ && !deadline.hasExpired()) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
      } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ::usleep(5000);
      }
    }
    return status_;
  }

 private:
  pid_t pid_ = -1;
  int stdout_ = -1;
  std::optional<int> status_;
};
