// The edit commands on the probe package's objects, loaded from a rebuilt
// class list: each command undone gives the saved file back, and pasted
// copies survive a save and a reload.

#include "classlookup.h"
#include "editfixture.h"
#include "messages.h"
#include "mnemobind.h"
#include "mnemoxml.h"
#include "mobpl.h"
#include "moclasses.h"
#include "passpstore.h"
#include "pollinggroups.h"
#include "settings.h"
#include "sxcontrolhost.h"
#include "sxutils.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace scopix;
using namespace scopix::edit;

namespace {

const QUuid MnemoID = sx::Guid("{6D0B1C2E-5A4F-4B3C-9D8E-7F6A5B4C3D2F}");

// IsCurrent compares addresses, so Open() has to point current at each new TMnemo before showing
// it; otherwise the shell would still name the destroyed one.
class Shell : public TNullMnemoShell
{
public:
    TMnemoProjectOptions options;
    const TMnemo *current = nullptr;
    TMnemoProjectOptions Options() const override { return options; }
    bool AdjustMode() const override { return true; }
    bool IsCurrent(const TMnemo *m) const override { return m == current; }
};

// The registered classes answer, as in the program.
class Host : public etest::TestHost
{
public:
    std::optional<TMnemoClassInfo> ClassInfo(const QUuid &id) const override
    {
        return RegisteredClassInfo(id);
    }
};

// Each call makes a new ID, so the two controls in one file do not clash. Only Left and Name vary:
// Top 20, Width 30 and Height 15 are fixed, and the test's recorded bounds and expected positions
// repeat them.
QString ProbeControl(const QString &name, int left)
{
    return QStringLiteral("<Control ClassID=\"{5C0B1A7E-3D2F-4E61-9A8B-7C6D5E4F3A21}\">"
                          "<ID>%1</ID><Left>%2</Left><Top>20</Top><Width>30</Width>"
                          "<Height>15</Height><Name>%3</Name><Properties>"
                          "<Caption>подпись</Caption><PasspHead>$00$01$02$000A</PasspHead>"
                          "</Properties></Control>")
        .arg(sx::GuidToString(QUuid::createUuid()))
        .arg(left)
        .arg(name);
}

class PackageObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Messages are cleared before the packages load, so the check for an empty record at the
        // end of the test covers loading too.
        MessageScript::enable();
        MessageScript::clear();
        Settings() = TSettings();
        root = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK", QDir::tempPath()))
                   .filePath(QStringLiteral("edit_package_objects"));
        // The folder is removed first because QFile::copy fails when its target already exists, as
        // it would after an earlier run.
        QDir(root).removeRecursively();
        const QString packages = root + QStringLiteral("/Scopix");
        QDir().mkpath(packages + QStringLiteral("/Mnemos"));
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("EDIT_PROBE"),
                                packages + QStringLiteral("/MOProbe.bpl")));
        // Packages and classes left from earlier go first, then the folder and host control are
        // set, and only then is the class list loaded from that folder.
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOPackageFolder(packages);
        SetMOHostControl(&control);
        LoadMOClassList(false);
        store.InitPasspStore();
        polling.create();
        shell.options.ProjectFolder = root;
        env = ProgramMnemoEnv(shell);
        env.Polling = &polling;

        const QString xml =
            QStringLiteral("<Mnemo ID=\"%1\"><Name>Схема</Name><BkColor>0</BkColor>"
                           "<Width>300</Width><Height>200</Height><Engineering>false</Engineering>"
                           "<Controls>%2%3</Controls><Groups/></Mnemo>")
                .arg(sx::GuidToString(MnemoID), ProbeControl(QStringLiteral("Первый"), 10),
                     ProbeControl(QStringLiteral("Второй"), 60));
        QFile f(root + QStringLiteral("/Scopix/Mnemos/") + MnemoFileName(MnemoID));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
    }
    void TearDown() override
    {
        // The host lets go of the diagram before it is destroyed, and the diagram goes before the
        // packages, because its controls come from package code that must still be loaded when
        // they are destroyed.
        host.mnemo = nullptr;
        mnemo.reset();
        ReleaseAllMOBPLs();
        WorkingMOClassList().Clear();
        SetMOHostControl(nullptr);
        SetMOPackageFolder(QString());
    }

    // Serves both the first load and the reload. The old diagram is destroyed before the new one
    // is built, so item pointers taken earlier are dead after a call and objects must be found
    // again by index or ID.
    TMnemo &Open()
    {
        host.mnemo = nullptr;
        mnemo.reset();
        mnemo = std::make_unique<TMnemo>(MnemoID, env);
        shell.current = mnemo.get();
        EXPECT_TRUE(mnemo->ShowMnemo());
        EXPECT_TRUE(mnemo->SetAdjustMode(true));
        host.mnemo = mnemo.get();
        return *mnemo;
    }
    // Goes through the real save, then cuts out the last edit time, which would make two saves of
    // the same content differ.
    QString Saved()
    {
        EXPECT_TRUE(mnemo->SaveMnemo());
        QFile f(mnemo->FileName());
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QString::fromUtf8(f.readAll())
            .remove(QRegularExpression(QStringLiteral("<LastEditTime>[^<]*</LastEditTime>")));
    }
    // Modified() is read before Saved(), so the flag tells of the undo and not of the save. A
    // failed ASSERT_TRUE leaves only this helper, and the test goes on.
    void UndoBackTo(const QString &before)
    {
        ASSERT_TRUE(UndoActionExecute(host));
        EXPECT_FALSE(mnemo->Modified());
        EXPECT_EQ(Saved(), before);
    }

    QString root;
    T_SXControl control;
    TPasspStore store;
    TPollingGroupList polling{store};
    Shell shell;
    TMnemoEnv env;
    Host host;
    etest::MemoryClipboard clipboard;
    std::unique_ptr<TMnemo> mnemo;
};

TEST_F(PackageObjects, CopyPasteMoveDeleteEachUndoneAndPastedCopiesSurviveAReload)
{
    Open();
    ASSERT_EQ(mnemo->ObjectCount(), 2);
    // The baseline is what SaveMnemo writes, not the text from SetUp, so the layout of the
    // hand-written XML does not matter.
    const QString before = Saved();
    TMnemoItem *first = mnemo->Object(0);

    host.selection.items = {first->Control()};
    ASSERT_TRUE(CopyActionExecute(host, clipboard));
    ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 1);
    // The copy becomes object 2, 5 pixels right and down: the original at (10, 20) gives (15, 25).
    EXPECT_EQ(mnemo->Object(2)->Control()->pos(), first->Control()->pos() + QPoint(5, 5));
    EXPECT_FALSE(mnemo->Object(2)->Control()->isHidden()) << "a pasted copy is shown";
    UndoBackTo(before);

    // A move as the designer records it.
    {
        // The step holds the bounds from before the move, the ones ProbeControl gave the first
        // object, since these are what undo has to put back.
        TUndoRecording undo(mnemo->UndoList(), TUndoKind::Geometry,
                            QStringLiteral("Изменение положения/размеров объектов"),
                            QStringLiteral("MoveResize"));
        QDomElement c = undo.document().createElement(QStringLiteral("Control"));
        undo.element().appendChild(c);
        mnxml::AppendText(c, QStringLiteral("ID"), sx::GuidToString(first->ID()));
        mnxml::AppendText(c, QStringLiteral("Left"), QStringLiteral("10"));
        mnxml::AppendText(c, QStringLiteral("Top"), QStringLiteral("20"));
        mnxml::AppendText(c, QStringLiteral("Width"), QStringLiteral("30"));
        mnxml::AppendText(c, QStringLiteral("Height"), QStringLiteral("15"));
        undo.Commit();
    }
    // The widget, the item's bounds and the modified flag are each set by hand, because no command
    // runs here. Undo must restore all three.
    first->Control()->move(100, 90);
    first->SetBounds(QRectF(100, 90, 30, 15));
    mnemo->SetModified(true);
    UndoBackTo(before);

    host.selection.items = {mnemo->Object(1)->Control()};
    // The ID is taken before the deletion, so that the object undo brings back can be found
    // without the old item pointer.
    const QUuid deletedID = mnemo->Object(1)->ID();
    ASSERT_TRUE(DeleteActionExecute(host));
    ASSERT_EQ(mnemo->ObjectCount(), 1);
    UndoBackTo(before);
    ASSERT_NE(mnemo->ObjectByID(deletedID), nullptr);
    EXPECT_FALSE(mnemo->ObjectByID(deletedID)->Control()->isHidden()) << "an undone delete shows";

    host.selection.items = {mnemo->Object(0)->Control()};
    ASSERT_TRUE(CopyActionExecute(host, clipboard));
    ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 1);
    const QUuid copyID = mnemo->Object(2)->ID();
    const QString copyName = mnemo->Object(2)->Name();
    ASSERT_TRUE(mnemo->SaveMnemo());
    Open();
    ASSERT_EQ(mnemo->ObjectCount(), 3);
    ASSERT_NE(mnemo->ObjectByID(copyID), nullptr);
    EXPECT_EQ(mnemo->ObjectByID(copyID)->Name(), copyName);
    // This is (10, 20) plus 5 once more: the earlier, undone paste has not added to the offset.
    EXPECT_EQ(mnemo->ObjectByID(copyID)->Control()->pos(), QPoint(15, 25));
    EXPECT_TRUE(MessageScript::records().isEmpty());
}

} // namespace
