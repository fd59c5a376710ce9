// The Win32 serial device where no receiver is needed: the names it opens,
// and its words for a port that is not there, is taken, or is no port.

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>

#include "RowName.h"
#include "ScopedVariable.h"
#include "SerialControl.h"
#include "Win32SerialDevice.h"

namespace {

// What `open` throws as the device's words, failing the test when it throws
// nothing.
template <typename F>
std::string FailureOf(F open) {
  try {
    open();
  } catch (const EDeviceFailure& e) {
    return e.what();
  }
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

// --- Names ------------------------------------------------------------------

struct TNameRow {
  std::string Device;
  std::wstring System;
};

class SystemName : public testing::TestWithParam<TNameRow> {};

TEST_P(SystemName, PrefixesOnlyABarePortName) {
  EXPECT_EQ(TWin32SerialDevice::SystemName(GetParam().Device), GetParam().System);
}

INSTANTIATE_TEST_SUITE_P(
    Names, SystemName,
    testing::Values(TNameRow{"COM4", L"\\\\.\\COM4"}, TNameRow{"COM12", L"\\\\.\\COM12"},
                    TNameRow{"com7", L"\\\\.\\com7"}, TNameRow{"\\\\.\\COM4", L"\\\\.\\COM4"},
                    TNameRow{"COM", L"COM"}, TNameRow{"COM4:", L"COM4:"}, TNameRow{"COMX", L"COMX"},
                    TNameRow{"LPT1", L"LPT1"}, TNameRow{"\\\\.\\GPS0", L"\\\\.\\GPS0"}),
    [](const auto& info) { return RowName(info.index, info.param.Device); });

TEST(NameForUser, IsTheNameInTheAnsiCodePageAsUtf8) {
  const TWin32SerialDevice device;
  EXPECT_EQ(device.NameForUser("COM4"), "COM4");
  // The code pages a test run sets: Wine's default and Traditional Chinese.
  if (::GetACP() == 1252) {
    EXPECT_EQ(device.NameForUser("\\\\.\\GPS\xe9"), "\\\\.\\GPSé");
  }
  if (::GetACP() == 950) {
    EXPECT_EQ(device.NameForUser("\\\\.\\\xa4\xa4"), "\\\\.\\中");
  }
}

// --- Opening ----------------------------------------------------------------------

const TLineSettings k600 = ParseSettings("600,n,8,1");

// Nothing by that name: the device says so, and the control words it with
// the variable that names another device.
TEST(Open, APortThatIsNotThereIsMissing) {
  TWin32SerialDevice device;
  for (const std::string name : {"COM200", "C:\\no such folder\\gps"}) {
    try {
      device.Open(name, k600);
      ADD_FAILURE() << name << " opened";
    } catch (const EDeviceMissing& e) {
      EXPECT_STREQ(e.what(), name.c_str());
    }
  }
}

TEST(Open, APortThatIsNotThereIsToldWithWhatToDo) {
  TScopedVariable com4("SATWATCHER_COM4", std::nullopt);
  TScopedVariable com200("SATWATCHER_COM200", std::nullopt);
  TSerialControl comm(std::make_unique<TWin32SerialDevice>());
  comm.SetCommPort(200);
  try {
    comm.SetPortOpen(VARIANT_TRUE);
    FAIL() << "COM200 opened";
  } catch (const EOleException& e) {
    EXPECT_STREQ(e.what(),
                 "Cannot open port 200: COM200 does not exist. If the receiver is on another "
                 "device, name it in the environment variable SATWATCHER_COM200 (for example "
                 "SATWATCHER_COM200=COM7)");
  }
}

// A file of its own in the temporary folder, removed at the end.
class TTemporaryFile {
 public:
  TTemporaryFile() {
    wchar_t folder[MAX_PATH];
    ::GetTempPathW(MAX_PATH, folder);
    wchar_t path[MAX_PATH];
    ::GetTempFileNameW(folder, L"gps", 0, path);
    path_ = path;
  }
  ~TTemporaryFile() { ::DeleteFileW(path_.c_str()); }
  TTemporaryFile(const TTemporaryFile&) = delete;
  TTemporaryFile& operator=(const TTemporaryFile&) = delete;

  const std::wstring& Path() const { return path_; }
  // The path as the ANSI bytes a variable would hold.
  std::string Bytes() const {
    char bytes[MAX_PATH * 2];
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, path_.c_str(), -1, bytes, sizeof bytes, nullptr, nullptr);
    return std::string(bytes, length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  }

 private:
  std::wstring path_;
};

TEST(Open, AFileIsNoSerialPortAndIsNotKeptOpen) {
  const TTemporaryFile file;
  TWin32SerialDevice device;
  const std::string why = FailureOf([&] { device.Open(file.Bytes(), k600); });
  const std::string expected = file.Bytes() + " could not be opened as a serial port: ";
  EXPECT_EQ(why.substr(0, expected.size()), expected);
  EXPECT_GT(why.size(), expected.size()) << "the system's words follow";
  EXPECT_NE(why.back(), '.');
  EXPECT_TRUE(::DeleteFileW(file.Path().c_str())) << "the device let go of the file";
}

TEST(Open, ADeviceAnotherProgramHoldsIsInUse) {
  const TTemporaryFile file;
  const HANDLE held = ::CreateFileW(file.Path().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TWin32SerialDevice device;
  const std::string why = FailureOf([&] { device.Open(file.Bytes(), k600); });
  ::CloseHandle(held);
  const std::string expected =
      file.Bytes() + " is in use by another program, or you have no permission to use it (";
  EXPECT_EQ(why.substr(0, expected.size()), expected);
  EXPECT_EQ(why.back(), ')');
}

}  // namespace
