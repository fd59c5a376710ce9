#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// One received text, decoded as DecodeReceivedText decodes it whole, but given
// piece by piece, and its JSON line (as UpdateToJson writes it) handed out as
// soon as it is known.
//
// The decoder walks only the fields of the first two lines; the rest of the
// text is its Remainder, the last field of the line. So the text is held only
// until it holds every comma and line feed the walk looks for: from then on
// more text can only lengthen the Remainder, which is written out as it comes
// and not kept. A text whose walk never finds them (a GGA line with too few
// commas and no comma after it, say) is held whole, as the decoder needs it.
class TStreamedText {
 public:
  // Appends to `out` what of the line `piece` (no NUL) makes known.
  void Add(std::string_view piece, std::string& out);

  // Appends the rest of the line and its line feed; the next Add begins a new
  // text. An empty text is written {}, as the window never decodes one.
  void Finish(std::string& out);

  // The bytes held for the walk; none once the Remainder is being written.
  [[nodiscard]] std::size_t Held() const { return head_.size(); }

 private:
  enum class EState { Holding, WritingRemainder, Written };

  void WriteWhenSettled(std::string& out);

  std::string head_;  // the text from its start, while Holding
  EState state_ = EState::Holding;
  // The bytes of the head after its last comma or line feed; while that is
  // longer than any field the walk compares ("$GPGGA"), only a comma or a
  // line feed can settle it.
  std::size_t sinceDelimiter_ = 0;
};

// Whether `head`, the start of a text, holds every comma and line feed that
// DecodeReceivedText's walk looks for, so that whatever follows it can only
// lengthen the Remainder.
bool WalkSettled(std::string_view head);
