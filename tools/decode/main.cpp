// satwatcher-decode: decodes captured receiver output the way the window
// would, and prints each update as one JSON line.
//
//   satwatcher-decode      all of standard input is one received text
//   satwatcher-decode -0   standard input holds NUL-separated received texts
//   satwatcher-decode --any-receiver --speed N [FILE]
//                          the capture read as the window's reading for any
//                          receiver reads it at N baud: one line a read

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ReceivedTextDecoder.h"
#include "ReceiverSpeeds.h"
#include "SentenceReader.h"
#include "UpdateJson.h"

namespace {

constexpr const char* kUsage =
    "usage: satwatcher-decode [-0] < received-text\n"
    "       satwatcher-decode --any-receiver --speed N [file]\n";

struct TOptions {
  bool Separated = false;
  bool AnyReceiver = false;
  long Speed = 0;  // baud; 0 when not given
  const char* File = nullptr;
};

// Says what is wrong with the arguments, on one line; false, for a usage error.
bool Refuse(const std::string& what) {
  std::fprintf(stderr, "satwatcher-decode: %s\n", what.c_str());
  return false;
}

std::string Quoted(std::string_view arg) { return "'" + std::string(arg) + "'"; }

long SpeedOf(std::string_view text) { return ReceiverSpeedOf(text).value_or(0); }

// False after saying what is wrong; exits for --help.
bool ParseArgs(int argc, char** argv, TOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-0") {
      options.Separated = true;
    } else if (arg == "--any-receiver") {
      options.AnyReceiver = true;
    } else if (arg == "--speed") {
      if (i + 1 == argc) return Refuse("option '--speed' needs a line speed");
      const std::string_view value = argv[++i];
      options.Speed = SpeedOf(value);
      if (options.Speed == 0) return Refuse(Quoted(value) + " is not a line speed for --speed");
    } else if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      std::exit(0);
    } else if (arg.size() > 1 && arg.front() == '-') {
      return Refuse("unknown option " + Quoted(arg));
    } else if (options.File != nullptr || arg.empty() || arg == "-") {
      return Refuse("unexpected argument " + Quoted(arg));
    } else {
      options.File = argv[i];
    }
  }
  if (!options.AnyReceiver) {
    if (options.Speed != 0) return Refuse("--speed goes with --any-receiver");
    if (options.File != nullptr) return Refuse("unexpected argument " + Quoted(options.File));
  } else {
    if (options.Speed == 0) return Refuse("--any-receiver needs --speed");
    if (options.Separated) return Refuse("-0 does not go with --any-receiver");
  }
  return true;
}

bool ReadAll(std::FILE* in, std::string& text) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  return std::ferror(in) == 0;
}

void PrintLine(std::string line, std::FILE* out) {
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), out);
}

// The window never decodes an empty text; the tool says so with an empty object.
void PrintUpdate(std::string_view text, std::FILE* out) {
  PrintLine(text.empty() ? std::string("{}") : UpdateToJson(DecodeReceivedText(text)), out);
}

// One read a second, as many bytes as the line carries in one (10 bits a
// byte); after each, what the window shows.
void PrintReads(std::string_view capture, long speed, std::FILE* out) {
  const auto size = static_cast<std::size_t>(speed / 10);
  TSentenceReader reader;
  TDisplayUpdate shown;
  for (std::size_t at = 0; at < capture.size(); at += size) {
    ShowUpdate(shown, reader.Read(capture.substr(at, size)));
    PrintLine(UpdateToJson(shown), out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  if (!ParseArgs(argc, argv, options)) return 2;

#ifdef _WIN32
  // The C runtime's text mode would take the CR out of each CR LF and end the
  // input at a Ctrl-Z byte, so the text decoded would not be the bytes the
  // port gave; and it would write each line's end as CR LF. Both binary: the
  // same bytes in and out as on Linux.
  if (_setmode(_fileno(stdin), _O_BINARY) == -1 || _setmode(_fileno(stdout), _O_BINARY) == -1) {
    std::fprintf(stderr, "satwatcher-decode: cannot set standard input and output to binary: %s\n",
                 std::strerror(errno));
    return 1;
  }
#endif

  std::string input;
  if (options.File != nullptr) {
    std::FILE* in = std::fopen(options.File, "rb");
    const bool read = in != nullptr && ReadAll(in, input);
    const int error = errno;
    if (in != nullptr) std::fclose(in);
    if (!read) {
      std::fprintf(stderr, "satwatcher-decode: cannot read '%s': %s\n", options.File,
                   std::strerror(error));
      return 1;
    }
  } else if (!ReadAll(stdin, input)) {
    std::fprintf(stderr, "satwatcher-decode: cannot read standard input: %s\n",
                 std::strerror(errno));
    return 1;
  }

  const std::string_view all = input;
  if (options.AnyReceiver) {
    PrintReads(all, options.Speed, stdout);
  } else if (!options.Separated) {
    // As a serial read does, the text ends at its first NUL.
    PrintUpdate(all.substr(0, all.find('\0')), stdout);
  } else {
    // A NUL ends a text; a final NUL does not start another one.
    std::size_t start = 0;
    while (start < all.size()) {
      const std::size_t nul = all.find('\0', start);
      const std::size_t end = nul == std::string_view::npos ? all.size() : nul;
      PrintUpdate(all.substr(start, end - start), stdout);
      start = end + 1;
    }
  }

  // A full disk or a closed pipe must not look like a clean run.
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "satwatcher-decode: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
