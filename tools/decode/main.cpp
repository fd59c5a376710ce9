// satwatcher-decode: decodes captured receiver output the way the window
// would, and prints each update as one JSON line.
//
//   satwatcher-decode      all of standard input is one received text
//   satwatcher-decode -0   standard input holds NUL-separated received texts
//   satwatcher-decode --any-receiver --speed N [FILE]
//                          the capture read as the window's reading for any
//                          receiver reads it at N baud: one line a read
//
// The input is read piece by piece and each line printed as soon as it is
// known, so a capture of any size takes the same memory, and a live device or
// a pipe that does not end shows each read as it comes.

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

#include "Input.h"
#include "ReceiverSpeeds.h"
#include "SentenceReader.h"
#include "StreamedText.h"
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

// Hands what is gathered in `out` to standard output, at once for a stream:
// a line is read as soon as it is printed. False when it cannot be written.
bool Emit(std::string& out, bool flush) {
  const bool written = std::fwrite(out.data(), 1, out.size(), stdout) == out.size() &&
                       (!flush || std::fflush(stdout) == 0);
  out.clear();
  return written;
}

// The bytes a text mode takes at a time: they are decoded as they come, so
// their size sets only how often.
constexpr std::size_t kPieceSize = 16384;

enum class ERun { Done, ReadFailed, WriteFailed };

// All of the input is one text, up to its first NUL, as a serial read ends
// there; what follows is read and not used.
ERun PrintText(TInput& input) {
  char piece[kPieceSize];
  TStreamedText text;
  std::string out;
  bool ended = false;  // the NUL came
  for (long got = 0; (got = input.ReadSome(piece, sizeof piece)) != 0;) {
    if (got < 0) return ERun::ReadFailed;
    if (ended) continue;
    const std::string_view bytes(piece, static_cast<std::size_t>(got));
    const std::size_t nul = bytes.find('\0');
    text.Add(bytes.substr(0, nul), out);
    if (nul != std::string_view::npos) {
      text.Finish(out);
      ended = true;
    }
    if (!Emit(out, ended && input.IsStream())) return ERun::WriteFailed;
  }
  if (!ended) text.Finish(out);
  return Emit(out, false) ? ERun::Done : ERun::WriteFailed;
}

// A NUL ends a text; a final NUL does not start another one.
ERun PrintTexts(TInput& input) {
  char piece[kPieceSize];
  TStreamedText text;
  std::string out;
  bool begun = false;  // a byte has come since the last NUL
  for (long got = 0; (got = input.ReadSome(piece, sizeof piece)) != 0;) {
    if (got < 0) return ERun::ReadFailed;
    std::string_view bytes(piece, static_cast<std::size_t>(got));
    bool finished = false;
    while (!bytes.empty()) {
      const std::size_t nul = bytes.find('\0');
      text.Add(bytes.substr(0, nul), out);
      if (nul == std::string_view::npos) {
        begun = true;
        break;
      }
      text.Finish(out);
      finished = true;
      begun = false;
      bytes.remove_prefix(nul + 1);
    }
    if (!Emit(out, finished && input.IsStream())) return ERun::WriteFailed;
  }
  if (begun) text.Finish(out);
  return Emit(out, false) ? ERun::Done : ERun::WriteFailed;
}

// One read a second, as many bytes as the line carries in one (10 bits a
// byte); after each, what the window shows.
ERun PrintReads(TInput& input, long speed) {
  std::string read(static_cast<std::size_t>(speed / 10), '\0');
  TSentenceReader reader;
  TDisplayUpdate shown;
  std::string out;
  for (long got = 0; (got = input.ReadPiece(read.data(), read.size())) != 0;) {
    if (got < 0) return ERun::ReadFailed;
    ShowUpdate(shown, reader.Read(std::string_view(read.data(), static_cast<std::size_t>(got))));
    out = UpdateToJson(shown);
    out.push_back('\n');
    if (!Emit(out, input.IsStream())) return ERun::WriteFailed;
  }
  return ERun::Done;
}

// Says the input could not be read; the exit status for it.
int CannotRead(const char* file, int error) {
  if (file != nullptr) {
    std::fprintf(stderr, "satwatcher-decode: cannot read '%s': %s\n", file, std::strerror(error));
  } else {
    std::fprintf(stderr, "satwatcher-decode: cannot read standard input: %s\n",
                 std::strerror(error));
  }
  return 1;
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

  TInput input(options.File);
  if (!input.Opened()) return CannotRead(options.File, input.Error());
  const ERun run = options.AnyReceiver ? PrintReads(input, options.Speed)
                   : options.Separated ? PrintTexts(input)
                                       : PrintText(input);
  if (run == ERun::ReadFailed) return CannotRead(options.File, input.Error());

  // A full disk or a closed pipe must not look like a clean run.
  if (run == ERun::WriteFailed || std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "satwatcher-decode: cannot write standard output: %s\n",
                 std::strerror(errno));
    return 1;
  }
  return 0;
}
