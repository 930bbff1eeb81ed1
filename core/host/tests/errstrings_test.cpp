/*
 * Checks the texts shown for a parameter's state: two short ones that an ini file can replace, and
 * longer ones picked by state number. The loaded pair is shared by the whole process, so a test
 * loads the file it needs before it asks for texts. Small ini files are written to the folder
 * named by SCOPIX_TEST_WORK.
 */
#include "errstrings.h"
#include "passprecords.h"
#include "qtgtest.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace scopix;

namespace {

// Writes the bytes untouched, so the loader meets exactly the line endings and encoding given in
// the test. Truncation lets the same name be reused from case to case without leftovers.
QString writeIni(const QString &name, const QByteArray &bytes)
{
    const QString path = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK")).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(bytes);
    return path;
}

} // namespace

TEST(ErrStrings, TextsFromTheFileOrTheirDefaults)
{
    // Section and key names match in any letter case, and a key that is absent falls back to its
    // own default without affecting the other.
    struct Case
    {
        const char *name;
        QByteArray content; // empty: no file
        QString firstPoll, others;
    } cases[] = {
        {"no file", {}, QStringLiteral("#"), QStringLiteral("ОШ")},
        {"both keys", "[ErrStr]\r\nFIRST_POLL=??\r\nOTHERS=ERR\r\n", QStringLiteral("??"),
         QStringLiteral("ERR")},
        {"one key, other case", "[errstr]\nfirst_poll=*\n", QStringLiteral("*"),
         QStringLiteral("ОШ")},
        {"other section only", "[Other]\nOTHERS=x\n", QStringLiteral("#"), QStringLiteral("ОШ")},
        {"Windows-1251", "[ErrStr]\nOTHERS=\xce\xd8\n", QStringLiteral("#"), QStringLiteral("ОШ")},
    };
    for (const Case &c : cases) {
        const QString path = c.content.isEmpty()
                                 ? QStringLiteral("/nonexistent/ErrStr.ini")
                                 : writeIni(QStringLiteral("ErrStr.ini"), c.content);
        // Each load must replace both texts. After "both keys" has set ERR, the next case gives
        // only first_poll and expects OTHERS to be back at its default.
        scopix::LoadErrStrings(path);
        EXPECT_EQ(scopix::FirstPollText(), c.firstPoll) << c.name;
        EXPECT_EQ(scopix::OthersText(), c.others) << c.name;
    }
    scopix::ClearErrStrings();
}

TEST(ErrStrings, DefaultFileBesideTheProgramHoldsTheDefaults)
{
    scopix::LoadErrStrings(qEnvironmentVariable("SCOPIX_BIN_DIR") +
                           QStringLiteral("/Scopix/ErrStr.ini"));
    EXPECT_EQ(scopix::FirstPollText(), QStringLiteral("#"));
    EXPECT_EQ(scopix::OthersText(), QStringLiteral("ОШ"));
    scopix::LoadErrStrings(
        writeIni(QStringLiteral("custom.ini"), "[ErrStr]\nFIRST_POLL=?\nOTHERS=E\n"));
}

TEST(ErrStrings, ShortAndLongTextsByState)
{
    // Neither text equals its default, so a match below shows that the loaded file was used.
    scopix::LoadErrStrings(
        writeIni(QStringLiteral("custom.ini"), "[ErrStr]\nFIRST_POLL=?\nOTHERS=E\n"));
    struct Case
    {
        // Held as int so that a failure message prints the number; a std::uint8_t would be
        // streamed as a character.
        int state;
        // States 0 and 4 have no short text, 254 takes FIRST_POLL, and 5, 40 and 255 take OTHERS.
        // An empty long text, as for 5 and 255, means the state has no description.
        QString shortText, longText;
    } cases[] = {
        {0, QString(), QStringLiteral("Нормальная работа тега")},
        {4, QString(), QStringLiteral("Значение тега в зоне аварийного максимума")},
        {5, QStringLiteral("E"), QString()},
        {40, QStringLiteral("E"), QStringLiteral("Нет связи с сервером")},
        {254, QStringLiteral("?"), QStringLiteral("Параметр еще не опрошен")},
        {255, QStringLiteral("E"), QString()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(scopix::ShortErrorString(std::uint8_t(c.state)), c.shortText) << c.state;
        EXPECT_EQ(scopix::LongErrorString(std::uint8_t(c.state)), c.longText) << c.state;
        // Zero-initialised, so the state is the only thing that differs between the records.
        TPassp p{};
        p.State = std::uint8_t(c.state);
        EXPECT_EQ(scopix::PasspErrorString(&p), c.longText) << c.state;
    }
    // A null record is answered with a message of its own.
    EXPECT_EQ(scopix::PasspErrorString(nullptr), QStringLiteral("Ошибка: PasspPtr равен nil"));
    scopix::ClearErrStrings();
}
