// A burst far over the receive buffer between two ticks, as a receiver set to
// a high rate or a wrong device on the port would send: the next read hands
// over no more than the buffer holds, the rest is gone rather than kept, and
// the window goes on with the next sentences as usual.

#include <algorithm>
#include <cstddef>
#include <string>

#include "FormFixture.h"
#include "ProcFigures.h"
#include "ReceivedText.h"

namespace {

constexpr int kBufferSize = 1024;

// Sentences back to back, each one distinct, cut to `size` bytes.
std::string Sentences(std::size_t size) {
  std::string text;
  for (int i = 0; text.size() < size; ++i) {
    text += "$GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00,13,06,292," +
            std::to_string(i % 100000) + "*74\r\n";
  }
  text.resize(size);
  return text;
}

class BurstBetweenTicks : public FormFixture, public ::testing::WithParamInterface<std::size_t> {
 protected:
  // The receiver floods the line; returns once everything has left it, taken
  // into the buffer or dropped. `mostBuffered` is the most the control held.
  void Burst(const std::string& burst, int& mostBuffered) {
    const auto sample = [&] {
      mostBuffered = std::max<int>(mostBuffered, form->MSComm1.InBufferCount());
    };
    ASSERT_TRUE(pty.Write(burst, sample));
    ASSERT_TRUE(pty.WaitUntilDrained(sample));
  }
};

TEST_P(BurstBetweenTicks, NextReadHoldsAtMostTheBufferAndTheRestIsGone) {
  const std::string burst = Sentences(GetParam());
  int mostBuffered = 0;
  Burst(burst, mostBuffered);
  EXPECT_LE(mostBuffered, kBufferSize);

  Tick();
  const QString shown = form->Memo1->toPlainText();
  EXPECT_LE(shown.size(), kBufferSize);
  EXPECT_EQ(shown, ReceivedText(std::string_view(burst).substr(0, kBufferSize)))
      << "the first characters of the burst";

  // What did not fit was dropped, not kept for later reads. Should the
  // kernel still have held back a piece of the flood's end, it comes as one
  // more read of at most a buffer; a kept flood would come whole.
  qsizetype later = 0;
  for (int i = 0; i < 8; ++i) {
    Tick();
    const qsizetype size = form->Memo1->toPlainText().size();
    EXPECT_LE(size, kBufferSize);
    later += size;
    if (size == 0 && pty.WaitUntilDrained() && form->MSComm1.InBufferCount() == 0) break;
  }
  EXPECT_EQ(form->Memo1->toPlainText(), "");
  EXPECT_LE(later, kBufferSize) << "characters read after the first read";

  // The window goes on as usual.
  const std::string pair = std::string(kFixedGga) + std::string(kValidRmc);
  Receive(pair);
  Tick();
  const TWindowState now = Snapshot(*form);
  EXPECT_EQ(now.Memo1, ReceivedText(pair));
  EXPECT_EQ(now.Label11, "已定位");
  EXPECT_EQ(now.Label5, "2024/05/12 11:30:00");
  EXPECT_EQ(now.Edit1, "12134.5");
  EXPECT_TRUE(boxes.Seen.empty()) << boxes.Seen.front().Text.toStdString();
}

TEST_P(BurstBetweenTicks, MemoryDoesNotGrowWithTheBursts) {
  const std::string burst = Sentences(GetParam());
  int mostBuffered = 0;
  // The first burst brings the window's buffers to their working size.
  Burst(burst, mostBuffered);
  Tick();
  Tick();
  const std::size_t heapBefore = HeapInUse();

  constexpr int kBursts = 4;
  for (int i = 0; i < kBursts; ++i) {
    Burst(burst, mostBuffered);
    Tick();
    Tick();
  }

  // Kept bursts would add at least kBursts * 64 KiB; the margin is well below
  // one burst, and well above what Qt's own bookkeeping moves as the
  // window draws.
  const std::size_t heapAfter = HeapInUse();
  EXPECT_LT(heapAfter, heapBefore + 32 * 1024)
      << "heap in use grew from " << heapBefore << " to " << heapAfter << " bytes";
  EXPECT_LE(mostBuffered, kBufferSize);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BurstBetweenTicks,
                         ::testing::Values(std::size_t{64} * 1024, std::size_t{1024} * 1024),
                         [](const auto& info) {
                           return std::to_string(info.param / 1024) + "KiB";
                         });

}  // namespace
