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

struct TStaleErrno {
  const char* name;
  int value;

  friend void PrintTo(const TStaleErrno& e, std::ostream* os) { *os << e.name; }
};

const TStaleErrno kStaleErrnos[] = {
    {"None", 0},        {"EAGAIN", EAGAIN}, {"EIO", EIO},       {"EBADF", EBADF},
    {"ENOENT", ENOENT}, {"ENODEV", ENODEV}, {"ENXIO", ENXIO},   {"EACCES", EACCES},
    {"EPERM", EPERM},   {"EBUSY", EBUSY},   {"EINVAL", EINVAL}, {"ENOTTY", ENOTTY},
    {"EINTR", EINTR},   {"ENOMEM", ENOMEM}, {"EPIPE", EPIPE},   {"ETIMEDOUT", ETIMEDOUT},
    {"ENOSPC", ENOSPC}};

class StaleErrno : public LineLoss, public testing::WithParamInterface<TStaleErrno> {};

// The read before took the sentence, so this one finds the line empty.
TEST_P(StaleErrno, LeftByAnEarlierCallIsNoLossOnALiveLine) {
  ASSERT_TRUE(pty.Write("$GPGGA,"));
  std::string taken;
  ASSERT_TRUE(PumpUntil([&] {
    taken += ReadReceivedText(comm);
    return taken.size() == 7;
  }));

  for (int read = 0; read < 3; ++read) {
    errno = GetParam().value;
    EXPECT_EQ(FailureOf([&] { EXPECT_EQ(ReadReceivedText(comm), ""); }), "");
  }
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  EXPECT_FALSE(comm.Reopening()) << "the line was taken for lost";
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("033000.00,2503.1,N\r\n"));
}

TEST_P(StaleErrno, IsNotGivenAsTheReasonWhenTheLineHungUp) {
  pty.Close();
  errno = GetParam().value;
  const std::string lost = FailureOf([&] { ReadReceivedText(comm); });
  EXPECT_EQ(lost.rfind("Lost the receiver on port 4 (" + pty.Path() + "): the device hung up", 0),
            0u)
      << lost;
  if (GetParam().value != 0) {
    EXPECT_EQ(lost.find(std::strerror(GetParam().value)), std::string::npos) << lost;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, StaleErrno, testing::ValuesIn(kStaleErrnos),
                         [](const auto& info) { return std::string(info.param.name); });

// A line the receiver says nothing on for a long time is no loss.
TEST_F(LineLoss, ALongSilenceIsNoLoss) {
  for (int read = 0; read < 2000; ++read) {
    ASSERT_EQ(FailureOf([&] { EXPECT_EQ(ReadReceivedText(comm), ""); }), "") << "read " << read;
  }
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("$GPRMC,033000.00,A\r\n"));
}

}  // namespace
