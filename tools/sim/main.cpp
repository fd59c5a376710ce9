// satwatcher-sim: plays a GPS receiver on a serial line for demos and tests.
//
// Opens a pseudo-terminal, prints the device path of its other end on the
// first line of standard output, then sends a GGA and an RMC sentence every
// second for a position that circles slowly near Taipei.

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <numbers>
#include <string>
#include <string_view>

namespace {

volatile std::sig_atomic_t gStop = 0;

void OnStopSignal(int) { gStop = 1; }

constexpr std::string_view kUsage =
    "Usage: satwatcher-sim [--line-rate] [--replay FILE [--once]] [--device PATH]\n"
    "\n"
    "Plays a GPS receiver: sends a GGA and an RMC sentence every second.\n"
    "Prints the device to read on the first line of its output.\n"
    "\n"
    "  --line-rate     pace the bytes at 600 baud (60 characters a second)\n"
    "  --replay FILE   send the lines of a recorded log, two lines a second\n"
    "  --once          with --replay: end after the last line instead of starting over\n"
    "  --device PATH   write to this existing device instead of a new pseudo-terminal\n";

struct TOptions {
  bool LineRate = false;
  bool Once = false;
  std::string ReplayFile;
  std::string Device;
};

// 600 baud with 10 bits a character (start, 8 data, stop).
constexpr long kNanosPerChar = 1'000'000'000L / 60;

std::string WithChecksum(const std::string& body) {
  unsigned char sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

// One second's pair of sentences for `now`; `elapsed` seconds since the start
// places the receiver on its circle (one round an hour, 0.3' across).
std::string MakeFixPair(std::time_t now, double elapsed) {
  constexpr double kRadius = 0.3;  // minutes of arc
  constexpr double kOmega = 2 * std::numbers::pi / 3600.0;
  constexpr double kLatDeg = 25.0, kLatMin = 3.5, kLonDeg = 121.0, kLonMin = 34.5;
  const double a = kOmega * elapsed;
  const double latMin = kLatMin + kRadius * std::sin(a);
  const double lonMin = kLonMin + kRadius * std::cos(a);
  // Velocity in nautical miles (minutes of latitude) per hour, i.e. knots.
  const double north = kRadius * kOmega * std::cos(a) * 3600.0;
  const double east =
      -kRadius * kOmega * std::sin(a) * 3600.0 * std::cos(kLatDeg * std::numbers::pi / 180.0);
  const double speed = std::hypot(north, east);
  double course = std::atan2(east, north) * 180.0 / std::numbers::pi;
  if (course < 0) course += 360.0;

  std::tm utc{};
  gmtime_r(&now, &utc);
  char time[32], date[32], lat[48], lon[48];
  std::snprintf(time, sizeof time, "%02d%02d%02d.00", utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::snprintf(date, sizeof date, "%02d%02d%02d", utc.tm_mday, utc.tm_mon + 1, utc.tm_year % 100);
  std::snprintf(lat, sizeof lat, "%02d%07.4f", static_cast<int>(kLatDeg), latMin);
  std::snprintf(lon, sizeof lon, "%03d%07.4f", static_cast<int>(kLonDeg), lonMin);

  char gga[256], rmc[256];
  std::snprintf(gga, sizeof gga, "GPGGA,%s,%s,N,%s,E,1,08,0.9,12.0,M,16.0,M,,", time, lat, lon);
  std::snprintf(rmc, sizeof rmc, "GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,%s,,,A", time, lat, lon, speed,
                course, date);
  return WithChecksum(gga) + WithChecksum(rmc);
}

bool ParseArgs(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--line-rate") {
      options.LineRate = true;
    } else if (arg == "--once") {
      options.Once = true;
    } else if ((arg == "--replay" || arg == "--device") && i + 1 < argc) {
      (arg == "--replay" ? options.ReplayFile : options.Device) = argv[++i];
    } else if (arg == "--help" || arg == "-h") {
      std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
      std::exit(0);
    } else {
      std::fprintf(stderr, "satwatcher-sim: unknown or incomplete option '%s'\n\n", argv[i]);
      std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
      return false;
    }
  }
  if (options.Once && options.ReplayFile.empty()) {
    std::fprintf(stderr, "satwatcher-sim: --once goes with --replay\n");
    return false;
  }
  return true;
}

// The line a receiver of this kind speaks: raw bytes, 600 baud, 8N1.
void ConfigureLine(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return;  // not a terminal: write plain bytes
  cfmakeraw(&tio);
  cfsetispeed(&tio, B600);
  cfsetospeed(&tio, B600);
  tio.c_cflag &= ~(PARENB | CSTOPB | CSIZE | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tcsetattr(fd, TCSANOW, &tio);
}

// A recorded log, read a line at a time as it is sent, so that any file will
// do however large it is, and so will a device or a pipe, whose lines come as
// they come.
class TLog {
 public:
  // Far longer than any sentence (82 characters); a longer line goes in
  // pieces of this length, so that a file with no line end in it, such as
  // /dev/zero, takes no more memory than this.
  static constexpr std::size_t kMaxLineBytes = 4096;

  enum class TNext { Line, End, Failed };

  TLog() = default;
  TLog(const TLog&) = delete;
  TLog& operator=(const TLog&) = delete;
  ~TLog() {
    if (file_ != nullptr) std::fclose(file_);
  }

  // Opens the log; false with errno set when it cannot be read. A terminal
  // given as the log does not become this program's own.
  bool Open(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    file_ = ::fdopen(fd, "rb");
    if (file_ == nullptr) ::close(fd);
    return file_ != nullptr;
  }

  // Whether the log is a file known to be empty; a device or a pipe may
  // still bring lines.
  bool Empty() const {
    struct stat st {};
    return ::fstat(::fileno(file_), &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0;
  }

  // The next line, without its line end (a line feed, and a carriage return
  // before it). A last line without a line end is a line too.
  TNext Next(std::string& line) {
    if (aheadRead_) {
      aheadRead_ = false;
      line.swap(ahead_);
      return aheadNext_;
    }
    return Read(line);
  }

  // Whether the last line has been taken, found by reading the next one
  // ahead (which waits for it on a device).
  bool AtEnd() {
    if (!aheadRead_) {
      aheadNext_ = Read(ahead_);
      aheadRead_ = true;
    }
    return aheadNext_ == TNext::End;
  }

  // Back to the first line; false when the log cannot start over (a device
  // or a pipe).
  bool Rewind() {
    aheadRead_ = false;
    back_.clear();
    return std::fseek(file_, 0, SEEK_SET) == 0;
  }

 private:
  TNext Read(std::string& line) {
    line.clear();
    bool ended = false;
    while (line.size() < kMaxLineBytes) {
      const int c = Get();
      if (c == EOF) break;
      if (c == '\n') {
        ended = true;
        break;
      }
      line += static_cast<char>(c);
    }
    if (!ended && line.size() == kMaxLineBytes) {
      // A line end right after a full piece ends that piece.
      const int c = Get();
      if (c == '\n') {
        ended = true;
      } else if (c == '\r') {
        const int after = Get();
        ended = after == '\n';
        if (!ended) {
          Unget(after);
          Unget(c);
        }
      } else {
        Unget(c);
      }
    }
    if (!ended && line.empty()) return std::ferror(file_) && !gStop ? TNext::Failed : TNext::End;
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    return TNext::Line;
  }

  // The next byte, or EOF; a read that a signal interrupts goes on unless the
  // signal was to stop.
  int Get() {
    if (!back_.empty()) {
      const auto c = static_cast<unsigned char>(back_.back());
      back_.pop_back();
      return c;
    }
    for (;;) {
      const int c = std::getc(file_);
      if (c != EOF || !std::ferror(file_) || errno != EINTR || gStop) return c;
      std::clearerr(file_);
    }
  }

  void Unget(int c) {
    if (c != EOF) back_.push_back(static_cast<char>(c));
  }

  std::FILE* file_ = nullptr;
  std::string back_;  // bytes read too far, last first
  // A line read ahead by AtEnd, for the next Next.
  bool aheadRead_ = false;
  TNext aheadNext_ = TNext::End;
  std::string ahead_;
};

double Now(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// Sleeps until `when` on `clock`; false when a stop signal came first.
bool SleepUntil(clockid_t clock, const timespec& when) {
  while (!gStop) {
    const int rc = clock_nanosleep(clock, TIMER_ABSTIME, &when, nullptr);
    if (rc == 0) return !gStop;
    if (rc != EINTR) return false;
  }
  return false;
}

timespec NextWholeSecond() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return timespec{now.tv_sec + 1, 0};
}

class TLine {
 public:
  TLine(int fd, bool pseudoTerminal) : fd_(fd), pty_(pseudoTerminal) {}

  // Sends what the line takes now. With nobody reading a pseudo-terminal its
  // queue fills up; the rest is then lost, as on a wire with nobody listening.
  // False when a device of our own stopped working.
  bool Send(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(n));
        continue;
      }
      if (n < 0 && errno == EINTR && !gStop) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || pty_)) return true;
      if (n < 0) {
        std::fprintf(stderr, "satwatcher-sim: cannot write to the device: %s\n",
                     std::strerror(errno));
        return false;
      }
      return true;
    }
    return true;
  }

 private:
  int fd_;
  bool pty_;
};

// Sends `bytes` at once, or with `lineRate` one character every 1/60 s, as the
// wire carries them. False when a device of our own stopped working.
bool Send(TLine& line, std::string_view bytes, bool lineRate) {
  if (!lineRate) return line.Send(bytes);
  timespec due{};
  clock_gettime(CLOCK_MONOTONIC, &due);
  for (std::size_t i = 0; i < bytes.size() && !gStop; ++i) {
    if (!line.Send(bytes.substr(i, 1))) return false;
    due.tv_nsec += kNanosPerChar;
    if (due.tv_nsec >= 1'000'000'000L) {
      due.tv_nsec -= 1'000'000'000L;
      ++due.tv_sec;
    }
    if (!SleepUntil(CLOCK_MONOTONIC, due)) break;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return 2;

  TLog log;
  const bool replay = !options.ReplayFile.empty();
  if (replay && !log.Open(options.ReplayFile)) {
    std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s': %s\n",
                 options.ReplayFile.c_str(), std::strerror(errno));
    return 1;
  }
  if (replay && log.Empty()) {
    std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s'\n",
                 options.ReplayFile.c_str());
    return 1;
  }

  struct sigaction stop {};
  stop.sa_handler = OnStopSignal;
  sigemptyset(&stop.sa_mask);
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGHUP, SIG_IGN);

  int out = -1;
  int slave = -1;
  std::string path;
  if (!options.Device.empty()) {
    path = options.Device;
    out = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (out < 0) {
      std::fprintf(stderr, "satwatcher-sim: cannot open '%s': %s\n", path.c_str(),
                   std::strerror(errno));
      return 1;
    }
    ConfigureLine(out);
  } else {
    char name[256] = {};
    if (openpty(&out, &slave, name, nullptr, nullptr) != 0) {
      std::fprintf(stderr, "satwatcher-sim: cannot open a pseudo-terminal: %s\n",
                   std::strerror(errno));
      return 1;
    }
    path = name;
    // Holding our own end of the slave keeps the line up while no reader is
    // attached, so a reader may come and go without us seeing a hang-up.
    ConfigureLine(slave);
    fcntl(out, F_SETFL, fcntl(out, F_GETFL) | O_NONBLOCK);
    fcntl(out, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  }
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);

  TLine line(out, slave >= 0);
  const double start = Now(CLOCK_MONOTONIC);
  bool logOver = false;  // the replay's last line is sent
  bool sentAny = false;  // a line of the log was sent
  std::string logLine;
  int status = 0;

  while (!gStop) {
    // Pairs start on whole seconds of the clock the sentences carry.
    if (!SleepUntil(CLOCK_REALTIME, NextWholeSecond())) break;
    if (slave >= 0) {
      // A reader that died while holding the line exclusively would keep the
      // next one out for as long as we hold our end; undo that.
      ::ioctl(slave, TIOCNXCL);
      // A reader that leaves may put back an echoing terminal mode; throw the
      // echoes away so they never fill the line up.
      char echoes[512];
      while (::read(out, echoes, sizeof echoes) > 0) {
      }
    }

    if (!replay) {
      if (!Send(line, MakeFixPair(std::time(nullptr), Now(CLOCK_MONOTONIC) - start),
                options.LineRate)) {
        status = 1;
        break;
      }
      continue;
    }
    // Two lines of the log, each sent as soon as it is read: from a device
    // the next may be long in coming.
    for (int i = 0; i < 2 && !gStop; ++i) {
      TLog::TNext next = log.Next(logLine);
      // At the end the log starts over, unless it is to be sent once or
      // cannot start over (a device or a pipe): then the replay is over.
      if (next == TLog::TNext::End && sentAny && !options.Once && log.Rewind()) {
        next = log.Next(logLine);
      }
      if (gStop) break;
      if (next != TLog::TNext::Line) {
        logOver = true;
        if (next == TLog::TNext::Failed) {
          std::fprintf(stderr, "satwatcher-sim: cannot read '%s': %s\n", options.ReplayFile.c_str(),
                       std::strerror(errno));
          status = 1;
        } else if (!sentAny) {
          std::fprintf(stderr, "satwatcher-sim: cannot read any line from '%s'\n",
                       options.ReplayFile.c_str());
          status = 1;
        }
        break;
      }
      sentAny = true;
      if (!Send(line, logLine + "\r\n", options.LineRate)) {
        status = 1;
        logOver = true;
        break;
      }
    }
    if (logOver || (replay && options.Once && log.AtEnd())) break;
  }

  if (slave >= 0) {
    // Closing our end hangs the line up and the reader loses what it has not
    // read yet; give it a moment to take the last lines.
    // The kernel passes written bytes on to the line a little later, so
    // look only after a first pause.
    const timespec tenth{0, 100'000'000L};
    for (int i = 0; i < 30 && !gStop; ++i) {
      nanosleep(&tenth, nullptr);
      int queued = 0;
      if (i > 0 && (::ioctl(slave, FIONREAD, &queued) != 0 || queued == 0)) break;
    }
    ::close(slave);
  } else {
    tcdrain(out);
  }
  ::close(out);
  return status;
}
