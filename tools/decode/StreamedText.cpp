#include "StreamedText.h"

#include "ReceivedTextDecoder.h"
#include "UpdateJson.h"

namespace {

constexpr std::string_view kDelimiters = ",\n";

// The longest field the walk compares with a text of its own.
constexpr std::size_t kLongestCompared = 6;  // "$GPGGA", "$GPRMC"

bool HasComma(std::string_view R) { return R.find(',') != std::string_view::npos; }

// Whether PeekField(R) == `text` can no longer change: R has a comma, or what
// it holds already differs from the start of `text`.
bool Decided(std::string_view R, std::string_view text) {
  return HasComma(R) || !text.starts_with(R);
}

// Cuts `count` fields; false when R runs out of commas first.
bool CutFields(std::string_view& R, int count) {
  for (int i = 0; i < count; ++i) {
    if (!HasComma(R)) return false;
    CutField(R);
  }
  return true;
}

std::size_t CommasIn(std::string_view R) {
  std::size_t commas = 0;
  for (const char c : R) commas += c == ',' ? 1 : 0;
  return commas;
}

}  // namespace

// The walk of DecodeReceivedText, step by step, asking of each step only
// whether its answer is final.
bool WalkSettled(std::string_view head) {
  std::string_view R = head;
  if (!Decided(R, "$GPGGA")) return false;
  if (PeekField(R) == "$GPGGA") {
    // To the satellites, through quality; then the satellites' own comma.
    if (!CutFields(R, 7) || !HasComma(R)) return false;
  }
  if (R.find('\n') == std::string_view::npos) return false;
  CutLine(R);
  if (!Decided(R, "$GPRMC")) return false;
  if (PeekField(R) != "$GPRMC") return true;
  if (!CutFields(R, 2)) return false;  // identifier, UTC time
  if (!Decided(R, "A")) return false;
  // Status, latitude, N/S, longitude, E/W, speed, course, and the date's own.
  return PeekField(R) != "A" || CommasIn(R) >= 8;
}

void TStreamedText::Add(std::string_view piece, std::string& out) {
  switch (state_) {
    case EState::Holding: {
      const bool mayDecide = piece.find_first_of(kDelimiters) != std::string_view::npos ||
                             sinceDelimiter_ <= kLongestCompared;
      head_.append(piece);
      const std::size_t last = head_.find_last_of(kDelimiters);
      sinceDelimiter_ = last == std::string::npos ? head_.size() : head_.size() - last - 1;
      if (mayDecide) WriteWhenSettled(out);
      break;
    }
    case EState::WritingRemainder:
      AppendJsonBytes(out, piece);
      break;
    case EState::Written:
      break;  // the line ended with the date's error; the rest is not used
  }
}

void TStreamedText::WriteWhenSettled(std::string& out) {
  if (!WalkSettled(head_)) return;
  const TDisplayUpdate update = DecodeReceivedText(head_);
  const std::string json = UpdateToJson(update);
  if (update.Remainder) {
    // The Remainder is the line's last field: all but its closing quote and
    // brace are written now.
    out.append(json, 0, json.size() - 2);
    state_ = EState::WritingRemainder;
  } else {
    out.append(json);
    state_ = EState::Written;
  }
  head_.clear();
  head_.shrink_to_fit();
}

void TStreamedText::Finish(std::string& out) {
  switch (state_) {
    case EState::Holding:
      out.append(head_.empty() ? std::string("{}") : UpdateToJson(DecodeReceivedText(head_)));
      break;
    case EState::WritingRemainder:
      out.append("\"}");
      break;
    case EState::Written:
      break;
  }
  out.push_back('\n');
  head_.clear();
  head_.shrink_to_fit();
  state_ = EState::Holding;
  sinceDelimiter_ = 0;
}
