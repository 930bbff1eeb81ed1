// The class list rebuilt from a package folder that holds SolidFig alone: the
// program's own loader takes both classes from the package.

#include "moclasses.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace scopix;

// Needs SCOPIX_TEST_WORK, a writable folder, and SOLIDFIG_PACKAGE_DIR, the folder holding the
// built package.
TEST(SolidFigClassList, RebuildListsBothClasses)
{
    const QString folder = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/Scopix";
    // QFile::copy does not overwrite, so a package left by an earlier run would fail the copy
    // below; other leftovers could add classes to the list.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("SOLIDFIG_PACKAGE_DIR") + "/SolidFig.bpl",
                            folder + "/SolidFig.bpl"));
    // The folder must be set before the load that reads it.
    SetMOPackageFolder(folder);
    ASSERT_TRUE(LoadMOClassList(true));
    const struct
    {
        QUuid id;
        const char *className, *name;
    } classes[] = {
        {sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"), "TSolidFigBase",
         "Трехмерный примитив"},
        {sx::Guid("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}"), "TSolidFigFreeForm",
         "Импортируемый объект"},
    };
    for (const auto &k : classes) {
        SCOPED_TRACE(k.className);
        TMOClass *c = WorkingMOClassList().FindByID(k.id);
        // Stops the test here, since the checks below dereference c.
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->ClassName, k.className);
        EXPECT_EQ(c->Name, k.name);
        EXPECT_EQ(c->Comments, "Базовые трехмерные фигуры");
        EXPECT_EQ(c->PalettePage, "Трехмерные фигуры");
        EXPECT_EQ(c->FileName, "SolidFig.bpl");
        EXPECT_TRUE(c->Enabled);
        EXPECT_FALSE(c->Icon.isNull());
    }
    // The working list is shared by the process, so it is emptied for whatever runs next.
    WorkingMOClassList().Clear();
}
