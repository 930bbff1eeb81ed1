/*
 * Checks the atomic saves against real files in a temporary folder that is removed with the
 * fixture. SetUp puts a target with "old content" in place, so each test can tell a replaced file
 * from one left alone. The failure tests look at three things together: the result, the old
 * content, and the folder listing, which would show a leftover temporary file.
 */
#include "savefile.h"

#include "fulldisk.h"
#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

class SaveFileTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("target.xml");
        put(file, "old content");
    }
    static void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A file that cannot be opened reads as empty, which then fails the comparison with the
    // expected content.
    static QByteArray read(const QString &name)
    {
        QFile f(name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files); }

    QTemporaryDir dir;
    QString file;
};

TEST_F(SaveFileTest, ReplacedFileKeepsItsModeBits)
{
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(file, mode));
    QString error;
    ASSERT_TRUE(SaveFileAtomically(file, "new content", &error)) << error.toStdString();
    EXPECT_EQ(read(file), "new content");
    // The owner, group and other bits; the "user" bits are those of whoever runs the test.
    EXPECT_EQ(QFile::permissions(file) & QFileDevice::Permissions(0xf0ff), mode);
}

TEST_F(SaveFileTest, ReadOnlyFileIsNotReplaced)
{
    // Decided by the mode bits, so also when root could write the file.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    EXPECT_TRUE(IsReadOnlyFile(file));
    QString error;
    EXPECT_FALSE(SaveFileAtomically(file, "new content", &error));
    // The reason starts with the file's name, so it makes sense without further context.
    EXPECT_TRUE(error.contains(file)) << error.toStdString();
    EXPECT_EQ(read(file), "old content");
    EXPECT_EQ(entries(), QStringList{"target.xml"});
    // A missing file is not read-only; otherwise no new file could be saved.
    EXPECT_FALSE(IsReadOnlyFile(dir.filePath("missing.xml")));
}

TEST_F(SaveFileTest, FullDiskLeavesThePreviousFile)
{
    const QString copy = dir.filePath("target.~xml");
    put(copy, "old backup");
    QString saveError, copyError;
    {
        // Ends with the block, so the checks and the last copy run on a working disk.
        FullDisk full;
        ASSERT_TRUE(full.active());
        EXPECT_FALSE(SaveFileAtomically(file, "new content", &saveError));
        // Reading the source still works here; it is the write to the target that fails.
        EXPECT_FALSE(CopyFileAtomically(file, copy, &copyError));
    }
    EXPECT_FALSE(saveError.isEmpty());
    EXPECT_FALSE(copyError.isEmpty());
    EXPECT_EQ(read(file), "old content");
    EXPECT_EQ(read(copy), "old backup");
    EXPECT_EQ(entries(), (QStringList{"target.xml", "target.~xml"}));

    // The same copy now succeeds, so the full disk was what stopped it before.
    ASSERT_TRUE(CopyFileAtomically(file, copy));
    EXPECT_EQ(read(copy), "old content");
}

} // namespace
