// When the receiver counts as lost: only when its line says so. An error Qt
// reports while the line is up is no loss, whatever its code and whatever
// errno an earlier call left behind; a line that hung up is one, and the
// report says only what is known about it.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QSerialPort>
#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "Environment.h"
#include "EventPump.h"
#include "Pty.h"
#include "ReceiverPort.h"
#include "SerialFailure.h"
#include "TMSComm.h"

namespace {

// The serial control on a pseudo-terminal, with the Qt port inside it in
// reach: the errors it reports and the bytes its own read notification
// brings are counted here.
class LineLoss : public testing::Test {
 protected:
  void SetUp() override {
    SetUpPort(comm);
    port = comm.findChild<QSerialPort*>();
    ASSERT_NE(port, nullptr);
    QObject::connect(port, &QSerialPort::errorOccurred,
                     [this](QSerialPort::SerialPortError e) { errors.push_back(e); });
    QObject::connect(port, &QSerialPort::readyRead, [this] { ++notified; });
  }

  // Qt's read notification, run now as the event loop runs it when the
  // line looks readable, with `staleErrno` left over from an earlier call.
  // On a line with nothing to read, its read returns 0 and leaves errno as
  // it was, which Qt takes for the read's error.
  void RunQtsReadNotification(int staleErrno) {
    QSocketNotifier* notifier = nullptr;
    for (QSocketNotifier* n : port->findChildren<QSocketNotifier*>()) {
      if (n->type() == QSocketNotifier::Read) notifier = n;
    }
    ASSERT_NE(notifier, nullptr);
    QEvent activation(QEvent::SockAct);
    errno = staleErrno;
    QCoreApplication::sendEvent(notifier, &activation);
  }

  // The receiver sends `bytes`; they must come through Qt's own read
  // notification, with no read of ours to switch it on again, and then
  // through a poll.
  void ExpectTheLineStillCarries(const std::string& bytes) {
    const int before = notified;
    ASSERT_TRUE(pty.Write(bytes));
    EXPECT_TRUE(PumpUntil([&] { return notified > before; }, 5000))
        << "Qt's read notification stayed off";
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

  // What the port reports, kept until the control that closes it is gone.
  std::vector<QSerialPort::SerialPortError> errors;
  int notified = 0;
  TPty pty;
  TEnvVar env{"SATWATCHER_COM4", pty.Path()};
  TMSComm comm;
  QSerialPort* port = nullptr;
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

// A poll took the sentence just before Qt's own notification ran, so that
// found the line empty.
TEST_P(StaleErrno, LeftByAnEarlierCallIsNoLossOnALiveLine) {
  ASSERT_TRUE(pty.Write("$GPGGA,"));
  std::string taken;
  ASSERT_TRUE(PumpUntil([&] {
    taken += ReadReceivedText(comm);
    return taken.size() == 7;
  }));
  const int handle = static_cast<int>(port->handle());

  ASSERT_NO_FATAL_FAILURE(RunQtsReadNotification(GetParam().value));
  ASSERT_FALSE(errors.empty()) << "Qt reported no error: the case did not happen";

  EXPECT_TRUE(port->isOpen());
  EXPECT_EQ(port->handle(), handle) << "the line was closed and opened again";
  EXPECT_EQ(comm.PortOpen(), VARIANT_TRUE);
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("033000.00,2503.1,N\r\n"));
  EXPECT_EQ(port->handle(), handle);
}

TEST_P(StaleErrno, IsNotGivenAsTheReasonWhenTheLineHungUp) {
  pty.Close();
  ASSERT_NO_FATAL_FAILURE(RunQtsReadNotification(GetParam().value));
  const std::string lost = ReadUntilFailure(comm);
  EXPECT_EQ(lost.rfind("Lost the receiver on port 4 (" + pty.Path() + "): the device hung up", 0),
            0u)
      << lost;
  if (GetParam().value != 0) {
    EXPECT_EQ(lost.find(std::strerror(GetParam().value)), std::string::npos) << lost;
  }
}

INSTANTIATE_TEST_SUITE_P(Codes, StaleErrno, testing::ValuesIn(kStaleErrnos),
                         [](const auto& info) { return std::string(info.param.name); });

// Every error Qt Serial Port can report, reported on a line that is up.
class ReportedError : public LineLoss,
                      public testing::WithParamInterface<QSerialPort::SerialPortError> {};

TEST_P(ReportedError, IsNoLossOnALiveLine) {
  const int handle = static_cast<int>(port->handle());
  emit port->errorOccurred(GetParam());
  QCoreApplication::processEvents();
  EXPECT_EQ(port->handle(), handle) << "the line was closed";
  ASSERT_NO_FATAL_FAILURE(ExpectTheLineStillCarries("$GPRMC,033000.00,A\r\n"));
}

TEST_P(ReportedError, OnAHungUpLineIsTheLoss) {
  pty.Close();
  emit port->errorOccurred(GetParam());
  const std::string lost = ReadUntilFailure(comm);
  EXPECT_EQ(lost.rfind("Lost the receiver on port 4 (" + pty.Path() + "): the device hung up", 0),
            0u)
      << lost;
}

std::vector<QSerialPort::SerialPortError> EveryError() {
  const QMetaEnum errors = QMetaEnum::fromType<QSerialPort::SerialPortError>();
  std::vector<QSerialPort::SerialPortError> all;
  for (int i = 0; i < errors.keyCount(); ++i) {
    all.push_back(static_cast<QSerialPort::SerialPortError>(errors.value(i)));
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Every, ReportedError, testing::ValuesIn(EveryError()),
                         [](const auto& info) {
                           return std::string(
                               QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(
                                   info.param));
                         });

}  // namespace
