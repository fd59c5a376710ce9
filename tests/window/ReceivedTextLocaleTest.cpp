// The received text as the window shows it, under the locale the program
// runs in: decoded in that locale's codeset, in the controls and in the error
// display's box alike. Each row runs a probe under its
// locale; a Big5 one is made with localedef in a folder of the test's own
// (LOCPATH).

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ChildProcess.h"

namespace {

struct TLocaleCase {
  const char* name;
  const char* locale;  // LC_ALL for the probe
  const char* codeset;
  std::string bytes;
  std::string text;  // UTF-8

  friend void PrintTo(const TLocaleCase& c, std::ostream* os) { *os << c.name; }
};

class ReceivedTextUnderALocale : public testing::TestWithParam<TLocaleCase> {
 protected:
  // zh_TW in Big5, as older Taiwanese systems have it, made once.
  static void SetUpTestSuite() {
    locales = std::make_unique<QTemporaryDir>();
    made = RunToEnd(QStringLiteral("localedef"),
                    {QStringLiteral("-i"), QStringLiteral("zh_TW"), QStringLiteral("-f"),
                     QStringLiteral("BIG5"), locales->filePath(QStringLiteral("zh_TW.Big5"))});
  }

  static void TearDownTestSuite() { locales.reset(); }

  static std::unique_ptr<QTemporaryDir> locales;
  static TRun made;
};

std::unique_ptr<QTemporaryDir> ReceivedTextUnderALocale::locales;
TRun ReceivedTextUnderALocale::made;

TEST_P(ReceivedTextUnderALocale, IsDecodedInItsCodeset) {
  ASSERT_TRUE(made.Exited && made.Code == 0)
      << "localedef could not make zh_TW.Big5 (tools/install-deps installs the locale sources, "
         "package locales): "
      << (made.Out + made.Err).toStdString();
  const TLocaleCase& c = GetParam();
  QProcessEnvironment env = ChildEnvironment();
  env.remove(QStringLiteral("LANG"));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("LOCPATH"), locales->path());
  env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
  TChildProcess probe;
  probe.setProcessEnvironment(env);
  ASSERT_TRUE(probe.Start(QStringLiteral(SATWATCHER_RECEIVED_TEXT_PROBE),
                          {QString::fromLatin1(QByteArray::fromStdString(c.bytes).toHex())}));
  ASSERT_TRUE(probe.WaitForEnd());
  EXPECT_TRUE(probe.ExitedWith(0)) << probe.readAllStandardError().toStdString();
  const QList<QByteArray> lines = probe.readAllStandardOutput().split('\n');
  ASSERT_GE(lines.size(), 3);
  EXPECT_EQ(lines[0].toStdString(), c.codeset);
  EXPECT_EQ(QByteArray::fromHex(lines[1]).toStdString(), c.text);
  EXPECT_EQ(QByteArray::fromHex(lines[2]).toStdString(),
            "'" + c.text + "' is not a valid date and time.")
      << "the box decodes the received bytes as the controls do";
}

INSTANTIATE_TEST_SUITE_P(
    Locales, ReceivedTextUnderALocale,
    testing::Values(
        TLocaleCase{"Big5", "zh_TW.Big5", "BIG5", "\xA4\x77\xA9\x77\xA6\xEC", "已定位"},
        TLocaleCase{"Big5LinesAndBytesOfNoCharacter", "zh_TW.Big5", "BIG5",
                    "$GPGGA,\xA5\x5F\r\n\xA4\x77\r\xAB\n", "$GPGGA,北\n已\n\xEF\xBF\xBD\n"},
        TLocaleCase{"Big5CutOffAtTheEnd", "zh_TW.Big5", "BIG5", "\xA4\x77\xA9", "已\xEF\xBF\xBD"},
        TLocaleCase{"Utf8", "C.UTF-8", "UTF-8", "已定位\xEF\xBB\xBF\r\n", "已定位\xEF\xBB\xBF\n"},
        // The C locale's ASCII says nothing of other bytes: UTF-8, as Qt
        // takes file names and the environment.
        TLocaleCase{"CLocale", "C", "ANSI_X3.4-1968", "已定位", "已定位"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
