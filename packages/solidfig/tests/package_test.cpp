// The package seen from the program: SolidFig.bpl loads, exports the
// registration routine and the two class GUIDs, and no INITMOBPL/DEINITMOBPL.

#include "packageabi.h"

#include "qtgtest.h"

#include <QIcon>
#include <QLibrary>

#include <cstring>

#include <gtest/gtest.h>

namespace {

int g_calls = 0;

bool Count(QUuid, TMOClassRef, const char *, const char *, const QIcon *, const char *)
{
    ++g_calls;
    return true;
}

// An exported variable: resolve hands out every symbol as a function pointer.
template <class T> const T *Data(QLibrary &lib, const char *name)
{
    const QFunctionPointer f = lib.resolve(name);
    const void *p = nullptr;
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
