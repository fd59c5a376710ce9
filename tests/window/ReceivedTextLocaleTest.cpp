// The received text as the window shows it, under the locale the program
// runs in: decoded in that locale's codeset. Each row runs in a child (this
// suite again) under its locale; a Big5 one is made with localedef in a
// folder of the test's own (LOCPATH).

#include <gtest/gtest.h>
#include <langinfo.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "ChildProcess.h"
#include "ReceivedText.h"

namespace {

// What the child is to see, handed over in its environment.
constexpr char kBytesVariable[] = "SATWATCHER_TEST_BYTES";
constexpr char kTextVariable[] = "SATWATCHER_TEST_TEXT";
constexpr char kCodesetVariable[] = "SATWATCHER_TEST_CODESET";

// In the child only (the rows below run it): the received bytes show as
// the expected text, under the expected codeset.
TEST(ReceivedTextInAChild, DISABLED_IsDecodedInTheLocalesCodeset) {
  EXPECT_EQ(QByteArray(::nl_langinfo(CODESET)), qgetenv(kCodesetVariable));
  const QByteArray bytes = QByteArray::fromHex(qgetenv(kBytesVariable));
  EXPECT_EQ(ReceivedText(std::string_view(bytes.constData(), bytes.size())).toUtf8().toHex(' '),
            QByteArray::fromHex(qgetenv(kTextVariable)).toHex(' '));
}

struct TLocaleCase {
  const char* name;
  const char* locale;  // LC_ALL for the child
  const char* codeset;
  std::string bytes;
  std::string text;  // UTF-8

  friend void PrintTo(const TLocaleCase& c, std::ostream* os) { *os << c.name; }
};

class ReceivedTextUnderALocale : public testing::TestWithParam<TLocaleCase> {
 protected:
  // zh_TW in Big5, as a Taiwanese system of old has it, made once.
  static void SetUpTestSuite() {
    locales = std::make_unique<QTemporaryDir>();
    const TRun made =
        RunToEnd(QStringLiteral("localedef"),
                 {QStringLiteral("-i"), QStringLiteral("zh_TW"), QStringLiteral("-f"),
                  QStringLiteral("BIG5"), locales->filePath(QStringLiteral("zh_TW.Big5"))});
    made_ = made.Exited && made.Code == 0;
    madeOutput_ = made.Out + made.Err;
  }

  static void TearDownTestSuite() { locales.reset(); }

  static std::unique_ptr<QTemporaryDir> locales;
  static bool made_;
  static QByteArray madeOutput_;
};

std::unique_ptr<QTemporaryDir> ReceivedTextUnderALocale::locales;
bool ReceivedTextUnderALocale::made_ = false;
QByteArray ReceivedTextUnderALocale::madeOutput_;

TEST_P(ReceivedTextUnderALocale, IsDecodedInItsCodeset) {
  ASSERT_TRUE(made_) << "localedef could not make zh_TW.Big5 (tools/install-deps installs the "
                        "locale sources, package locales): "
                     << madeOutput_.toStdString();
  const TLocaleCase& c = GetParam();
  QProcessEnvironment env = ChildEnvironment();
  env.remove(QStringLiteral("LANG"));
  env.remove(QStringLiteral("LANGUAGE"));
  env.insert(QStringLiteral("LOCPATH"), locales->path());
  env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
  env.insert(QString::fromLatin1(kCodesetVariable), QString::fromLatin1(c.codeset));
  env.insert(QString::fromLatin1(kBytesVariable),
             QString::fromLatin1(QByteArray::fromStdString(c.bytes).toHex()));
  env.insert(QString::fromLatin1(kTextVariable),
             QString::fromLatin1(QByteArray::fromStdString(c.text).toHex()));

  TChildProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  ASSERT_TRUE(child.Start(QCoreApplication::applicationFilePath(),
                          {QStringLiteral("--gtest_also_run_disabled_tests"),
                           QStringLiteral("--gtest_filter=ReceivedTextInAChild.*")}));
  ASSERT_TRUE(child.WaitForEnd());
  const QByteArray output = child.readAll();
  EXPECT_TRUE(child.ExitedWith(0)) << output.toStdString();
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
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
