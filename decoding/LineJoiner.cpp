#include "LineJoiner.h"

namespace {

bool HoldsNul(std::string_view bytes) { return bytes.find('\0') != std::string_view::npos; }

}  // namespace

void TLineJoiner::Forget() { carried_.clear(); }

TJoinedLine TLineJoiner::Complete(std::string_view read, std::size_t begin, std::size_t lineFeed) {
  const std::string_view part = read.substr(begin, lineFeed - begin);
  TJoinedLine line{{}, begin, lineFeed + 1, lineFeed + 1};
  std::string_view text;
  std::size_t dollarAt = line.End;
  if (const std::size_t dollar = part.rfind('$'); dollar != std::string_view::npos) {
    text = part.substr(dollar);
    dollarAt = begin + dollar;
  } else if (!carried_.empty() && carried_.size() + part.size() <= kMaxSentence) {
    carried_.append(part);
    text = carried_;
    dollarAt = begin;
  }
  // Only the text from the '$' is judged: binary output before it, NUL bytes
  // and all, does not hide the sentence.
  if (text.empty() || text.size() > kMaxSentence || HoldsNul(text)) return line;
  if (text.back() == '\r') text.remove_suffix(1);
  line.Sentence = text;
  line.Dollar = dollarAt;
  return line;
}

void TLineJoiner::Carry(std::string_view rest) {
  std::string_view more = rest;
  if (const std::size_t dollar = rest.rfind('$'); dollar != std::string_view::npos) {
    carried_.clear();
    more = rest.substr(dollar);
  } else if (carried_.empty()) {
    return;  // no '$' yet: nothing of this line can be a sentence
  }
  if (carried_.size() + more.size() > kMaxSentence) {
    carried_.clear();
    return;
  }
  carried_.append(more);
}
