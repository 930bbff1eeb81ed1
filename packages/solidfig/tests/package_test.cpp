// The package seen from the program: SolidFig.bpl loads, exports the
// registration routine and the two class GUIDs, and no INITMOBPL/DEINITMOBPL.

#include "fakehost.h"
#include "moiintf.h"
#include "packageabi.h"

#include "qtgtest.h"

#include <QIcon>
#include <QLibrary>
#include <QWidget>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Loads the package named by the SOLIDFIG_PACKAGE environment variable and works through its
// exported symbols. Both tests pass Count to the registration routine; it tallies the calls and
// keeps the base figure's class reference, which the second test turns into a live control. Both
// values are globals because the callback takes no context argument. The tally is not reset, so
// the expected 2 holds only if nothing in this process registered earlier.
int g_calls = 0;

TMOClassRef g_base = nullptr;

bool Count(QUuid ID, TMOClassRef Class, const char *, const char *, const QIcon *, const char *)
{
    ++g_calls;
    if (ID == sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"))
        g_base = Class;
    return true;
}

// An exported variable: resolve hands out every symbol as a function pointer.
template <class T> const T *Data(QLibrary &lib, const char *name)
{
    const QFunctionPointer f = lib.resolve(name);
    const void *p = nullptr;
    // Copying the bits avoids a cast from function pointer to object pointer, which C++ does not
    // promise to support. A failed resolve stays null, so callers can test the result.
    std::memcpy(&p, &f, sizeof p);
    return static_cast<const T *>(p);
}

} // namespace

TEST(SolidFigPackage, ExportsAndRegistersWithoutAHost)
{
    QLibrary lib(qEnvironmentVariable("SOLIDFIG_PACKAGE"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto reg =
        reinterpret_cast<TRegisterAllMnemoClassesProc>(lib.resolve(RegisterAllMnemoClassesExport));
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(lib.resolve(InitMOBPLExport), nullptr);
    EXPECT_EQ(lib.resolve(DeinitMOBPLExport), nullptr);
    const auto *base = Data<QUuid>(lib, "SolidFigBaseGUID");
    const auto *free = Data<QUuid>(lib, "SolidFigFreeFormGUID");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(free, nullptr);
    EXPECT_EQ(*base, sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"));
    EXPECT_EQ(*free, sx::Guid("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}"));
    EXPECT_TRUE(reg(&Count, nullptr));
    EXPECT_EQ(g_calls, 2);
}

TEST(SolidFigPackage, APrimitiveDrawsInsideTheLoadedPackage)
{
    QLibrary lib(qEnvironmentVariable("SOLIDFIG_PACKAGE"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    auto reg =
        reinterpret_cast<TRegisterAllMnemoClassesProc>(lib.resolve(RegisterAllMnemoClassesExport));
    ASSERT_NE(reg, nullptr);
    FakeHost host;
    ASSERT_TRUE(reg(&Count, &host));
    ASSERT_NE(g_base, nullptr);
    // Declared after the host, so the control is destroyed while the host still exists.
    std::unique_ptr<QWidget> control(CreateMOControl(g_base, nullptr));
    ASSERT_NE(control, nullptr);
    auto *adjust = queryInterface<IMOAdjust>(control.get());
    ASSERT_NE(adjust, nullptr);
    adjust->SetAdjustMode();
    EXPECT_TRUE(control->isVisible());
    // The vessel in the middle, the red ground see-through at the corner.
    const QImage shot = control->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The test sets no size, so this is the control's own.
    ASSERT_EQ(shot.size(), QSize(100, 100));
    EXPECT_EQ(qAlpha(shot.pixel(50, 50)), 255);
    EXPECT_NE(QColor(shot.pixel(50, 50)), QColor(Qt::red));
    // Bottom left pixel; ARGB32 keeps the alpha.
    EXPECT_EQ(qAlpha(shot.pixel(0, 99)), 0);
}
