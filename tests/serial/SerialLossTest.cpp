// When the receiver counts as lost: only when its line says so at the read.
// A read that finds the line empty is no loss, whatever errno an earlier
// call left behind; a line that hung up is one, and the report says only
// what is known about it.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"

namespace {

// The serial control on a pseudo-terminal, set up as the window does it.
class LineLoss : public testing::Test {
 protected:
  void SetUp() override { SetUpPort(comm); }

  // The receiver sends `bytes`; they come through the reads that follow,
  // none of which fails.
  void ExpectTheLineStillCarries(const std::string& bytes) {
    ASSERT_TRUE(pty.Write(bytes));
    std::string received;
    const std::string failure = FailureOf([&] {
      ASSERT_TRUE(PumpUntil([&] {
        received += ReadReceivedText(comm);
        return received.size() >= bytes.size();
      }));
    });
    EXPECT_EQ(failure, "");
    EXPECT_EQ(received, bytes);
  }

  TPty pty;
  TScopedVariable env{"SATWATCHER_COM4", pty.Path()};
  TLineControl comm;
};

// An errno that an earlier call left: EAGAIN as an empty non-blocking read
// gives, EIO as a real loss gives, EINTR as a read cut short gives.
constexpr int kStaleErrnos[] = {EAGAIN, EIO, EINTR};

// The read before took the sentence, so these find the line empty.
TEST_F(LineLoss, AnErrnoLeftByAnEarlierCallIsNoLossOnALiveLine) {
  ASSERT_TRUE(pty.Write("$GPGGA,"));
  std::string taken;
  ASSERT_TRUE(PumpUntil([&] {
    taken += ReadReceivedText(comm);
    return taken.size() == 7;
  }));
  for (const int stale : kStaleErrnos) {
    errno = stale;
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(ReadReceivedText(comm), ""); }), "") << stale;
  }
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_FALSE(comm.Reopening()) << "the line was taken for lost";
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("033000.00,2503.1,N\r\n"));
}

TEST_F(LineLoss, AnErrnoLeftByAnEarlierCallIsNotGivenAsTheReasonForAHangUp) {
  pty.Close();
  errno = ENOSPC;
  const std::string lost = FailureOf([&] { ReadReceivedText(comm); });
  EXPECT_EQ(lost.rfind("Lost the receiver on port 4 (" + pty.Path() + "): the device hung up", 0),
            0u)
      << lost;
  EXPECT_EQ(lost.find(std::strerror(ENOSPC)), std::string::npos) << lost;
}

// A line the receiver says nothing on for a long time is no loss.
TEST_F(LineLoss, ALongSilenceIsNoLoss) {
  for (int read = 0; read < 2000; ++read) {
    ASSERT_EQ(FailureOf([&] { EXPECT_EQ(ReadReceivedText(comm), ""); }), "") << "read " << read;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("$GPRMC,033000.00,A\r\n"));
}

}  // namespace
