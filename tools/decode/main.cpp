// satwatcher-decode: decodes captured receiver output the way one poll of the
// window would, and prints each update as one JSON line.
//
//   satwatcher-decode      all of standard input is one received text
//   satwatcher-decode -0   standard input holds NUL-separated received texts

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "ReceivedTextDecoder.h"
#include "UpdateJson.h"

namespace {

constexpr const char* kUsage = "usage: satwatcher-decode [-0] < received-text\n";

bool ReadAll(std::FILE* in, std::string& text) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, got);
  return std::ferror(in) == 0;
}

// The window never decodes an empty text; the tool says so with an empty object.
void PrintUpdate(std::string_view text, std::FILE* out) {
  std::string line = text.empty() ? std::string("{}") : UpdateToJson(DecodeReceivedText(text));
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), out);
}

}  // namespace

int main(int argc, char** argv) {
  bool separated = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-0") == 0) {
      separated = true;
    } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }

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
  if (!ReadAll(stdin, input)) {
    std::fprintf(stderr, "satwatcher-decode: cannot read standard input: %s\n",
                 std::strerror(errno));
    return 1;
  }

  const std::string_view all = input;
  if (!separated) {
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
