// The class list rebuilt from a package folder that holds PhaseHist alone.
// A process of its own: once the package's class is known by name from another
// copy, a rebuild refuses it as a duplicate.

#include "moclasses.h"

#include "qtgtest.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace scopix;

namespace {
const QUuid PhaseHistID = sx::Guid("{39B3D45A-A153-4FB1-9747-75F8880D8871}");
}

TEST(PhaseHistClassList, RebuildListsTheClass)
{
    // A folder of its own, so that no other package takes part.
    const QString folder = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/Scopix";
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(qEnvironmentVariable("PHASEHIST_PACKAGE_DIR") + "/PhaseHist.bpl",
                            folder + "/PhaseHist.bpl"));
    SetMOPackageFolder(folder);
    ASSERT_TRUE(LoadMOClassList(true));
    TMOClass *c = WorkingMOClassList().FindByID(PhaseHistID);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->ClassName, "TPhaseHist");
    EXPECT_EQ(c->Name, "Многофазная гистограмма");
    EXPECT_EQ(c->Comments, "Многофазная гистограмма");
    EXPECT_EQ(c->PalettePage, "Дополнительные");
    EXPECT_EQ(c->FileName, "PhaseHist.bpl");
    EXPECT_TRUE(c->Enabled);
    EXPECT_EQ(c->ClassRef, nullptr) << "loaded only when an object is needed";
    // The package's own icon came back from the file's hex text.
    const QImage icon = c->Icon.pixmap(32, 32).toImage();
    EXPECT_EQ(icon.pixelColor(15, 25), QColor(0, 128, 0));
    EXPECT_EQ(icon.pixelColor(15, 10), QColor(255, 0, 0));
    WorkingMOClassList().Clear();
}
