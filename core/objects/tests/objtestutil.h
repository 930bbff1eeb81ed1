#pragma once

#include "mobpl.h"
#include "moclasses.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

using namespace scopix;

namespace objtest {

// A fresh, empty folder under the test's work folder.
inline QString FreshFolder(const QString &name)
{
    const QString path = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK")).filePath(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

// Copies the named test packages ("alpha.bpl", ...) into folder.
inline void CopyPackages(const QString &folder, const QStringList &files)
{
    const QDir from(qEnvironmentVariable("OBJTEST_PACKAGES"));
    for (const QString &f : files)
        ASSERT_TRUE(QFile::copy(from.filePath(f), QDir(folder).filePath(f))) << f.toStdString();
}

inline QStringList ClassNames(const scopix::TMOClassList &list)
{
    QStringList names;
    for (int i = 0; i < list.Count(); ++i)
        names << list.GetItem(i)->ClassName;
    return names;
}

// Every test starts with no classes and no packages.
class ObjectsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scopix::ReleaseAllMOBPLs();
        scopix::WorkingMOClassList().Clear();
        scopix::SetMOHostControl(nullptr);
    }
    void TearDown() override
    {
        scopix::ReleaseAllMOBPLs();
        scopix::WorkingMOClassList().Clear();
        scopix::SetMOPackageFolder(QString());
    }
};

} // namespace objtest
