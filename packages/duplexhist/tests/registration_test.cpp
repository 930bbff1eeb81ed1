// The package seen from the program: load DuplexHist.bpl, register its class
// against a fake host, read its description and version from the file.

#include "classrecorder.h"
#include "fakehost.h"
#include "moiintf.h"
#include "packageabi.h"

#include "qtgtest.h"

#include <QFile>
#include <QIcon>
#include <QLibrary>
#include <QWidget>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

const QUuid DuplexHistID = sx::Guid("{0C5592D3-F341-468F-A7A4-A3C6F3380A66}");

// The order matters as well as the content: the tests below pick the missing service by its index
// in this list.
const QList<QUuid> ServiceOrder = {
    ISXMnemoDialog::IID, ISXColorDialog::IID,     ISXFontDialog::IID,   ISXPasspSel::IID,
    ISXProjectInfo::IID, ISXPasspWrite::IID,      ISXOpenDialog::IID,   ISXEvents::IID,
    ISXGardex::IID,      ISXMnemoLoadErrors::IID, ISXTransparency::IID,
};

class DuplexHistPackage : public PackageTest
{
protected:
    DuplexHistPackage() : PackageTest("DUPLEXHIST_PACKAGE") {}
};

// The contents of the named section of a 64-bit ELF file; empty when missing.
QByteArray ElfSection(const QByteArray &file, const char *name)
{
    if (file.size() < qsizetype(sizeof(Elf64_Ehdr)))
        return {};
    Elf64_Ehdr eh;
    // Copied out instead of cast in place, because the bytes of a QByteArray need not be aligned
    // for the structure.
    std::memcpy(&eh, file.constData(), sizeof eh);
    auto header = [&](int i) {
        // Zeroed first, so an entry that would reach past the end of the file comes back as an
        // empty header instead of being read.
        Elf64_Shdr sh{};
        // The stride is the entry size stated in the file, not sizeof, as the ELF format allows
        // the two to differ.
        const qsizetype at = qsizetype(eh.e_shoff) + qsizetype(i) * eh.e_shentsize;
        if (at + qsizetype(sizeof sh) <= file.size())
            std::memcpy(&sh, file.constData() + at, sizeof sh);
        return sh;
    };
    // Section headers hold no names, just offsets into this string section, so it has to be found
    // before the names can be compared.
    const Elf64_Shdr names = header(eh.e_shstrndx);
    for (int i = 0; i < eh.e_shnum; ++i) {
        const Elf64_Shdr sh = header(i);
        const char *n = file.constData() + names.sh_offset + sh.sh_name;
        if (std::strcmp(n, name) == 0)
            return file.mid(qsizetype(sh.sh_offset), qsizetype(sh.sh_size));
    }
    return {};
}

} // namespace

TEST_F(DuplexHistPackage, RegistersTheClassWithEveryServicePresent)
{
    ExpectRegistersWithEveryService(
        ServiceOrder,
        {DuplexHistID, "TJQHistogram", "Дуплекс-Гистограмма", "Отображение дуплекс-гистограммы"});
    // A fatal failure inside the helper returns from the helper alone, so the test has to stop by
    // itself before it uses lib.
    if (HasFatalFailure())
        return;
    // resolve() gives null for a symbol that is not exported: the package must not offer these two
    // entry points.
    EXPECT_EQ(lib.resolve(InitMOBPLExport), nullptr);
    EXPECT_EQ(lib.resolve(DeinitMOBPLExport), nullptr);
}

TEST_F(DuplexHistPackage, RefusesWhenAServiceIsMissing)
{
    // The first, a middle and the last of the eleven services.
    for (int missing : {0, 4, 10})
        ExpectRefusalStops(ServiceOrder, missing);
}

TEST_F(DuplexHistPackage, RegistersWithoutHostDuringRebuild)
{
    // A null host must not stop the registration: the callback is still called, once, with the
    // same identity.
    EXPECT_TRUE(reg(&RecordClass, nullptr));
    EXPECT_EQ(g_reg.calls, 1);
    EXPECT_EQ(g_reg.id, DuplexHistID);
    EXPECT_EQ(g_reg.name, "Дуплекс-Гистограмма");
}

TEST_F(DuplexHistPackage, ACallbackRefusalIsAFailure)
{
    g_answer = false;
    FakeHost host;
    EXPECT_FALSE(reg(&RecordClass, &host));
    // The callback was reached and its own refusal is what makes the result false; a null callback
    // fails as well.
    EXPECT_EQ(g_reg.calls, 1);
    EXPECT_FALSE(reg(nullptr, &host));
}

TEST_F(DuplexHistPackage, AnExceptionDuringRegistrationIsAFailure)
{
    // A lambda without captures converts to the plain function pointer that reg takes. The
    // exception has to be turned into false inside the package and not reach the caller.
    auto throwing = [](QUuid, TMOClassRef, const char *, const char *, const QIcon *,
                       const char *) -> bool { throw std::runtime_error("callback failed"); };
    EXPECT_FALSE(reg(throwing, nullptr));
}

TEST_F(DuplexHistPackage, ObjectComesFromTheRegisteredClass)
{
    ASSERT_TRUE(reg(&RecordClass, nullptr));
    std::unique_ptr<QWidget> control(CreateMOControl(g_reg.cls, nullptr));
    ASSERT_NE(control, nullptr);
    EXPECT_NE(queryInterface<IMOPassp>(control.get()), nullptr);
    EXPECT_EQ(control->size(), QSize(200, 20));
    // indexOfProperty() returns -1 for an unknown name, so the properties have to be present in
    // the class description under exactly these names.
    for (const char *name : {"PasspHead", "Midl", "DMid", "BarColorStyle", "Font", "DPrecision"})
        EXPECT_GE(g_reg.cls->indexOfProperty(name), 0) << name;
}

TEST(DuplexHistFile, CarriesItsDescriptionAndVersion)
{
    QFile f(qEnvironmentVariable("DUPLEXHIST_PACKAGE"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray info = ElfSection(f.readAll(), ".scopix.package");
    // The section's text ends at its first zero byte; what follows is not compared.
    EXPECT_EQ(QString::fromUtf8(info.left(info.indexOf('\0'))),
              "Description=Дуплекс-гистограмма мнемо-объект для Scopix\n"
              "FileVersion=1.0.2.104\n");
}
