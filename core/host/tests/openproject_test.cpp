// The host answers the project's questions from the open project alone: no
// main window, no shell. Mnemo lookups follow the project's tree and list; a
// mnemo read from its file takes load errors from its objects for the whole
// object loop, and its objects answer their GUID even while detached as
// members of a hidden group.

#include "mnemofixture.h"
#include "openproject.h"
#include "sxcontrolhost.h"

#include "messages.h"
#include "settings.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace scopix;

using namespace mtest;
using scopix::OpenProject;

namespace {

const QUuid MnemoID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455556666}");
const QUuid OverviewID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455557777}");
const QUuid PopUpID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455558888}");

TMnemoListEntry Entry(const QUuid &id, const QString &name, bool popUp = false)
{
    TMnemoListEntry e;
    e.ID = id;
    e.Name = name;
    e.Comments = QStringLiteral("о ") + name;
    e.PopUp = popUp;
    return e;
}

class HostProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenProject().Reset();
        world = FreshWorld(QStringLiteral("HostProject_"));
        world->env.LoadMark = &OpenProject().LoadMark();
        mnemos = std::make_unique<TMnemoList>(world->env);
        OpenProject().SetMnemos(mnemos.get());
    }
    void TearDown() override
    {
        OpenProject().SetMnemos(nullptr);
        OpenProject().Reset();
        mnemos.reset();
        world.reset();
    }

    std::unique_ptr<World> world;
    std::unique_ptr<TMnemoList> mnemos;
    T_SXControl host;
};

TEST_F(HostProject, AnswersTheProjectFileNameAndFolder)
{
    OpenProject().FileName = QStringLiteral("/work/projects/Plant.sop");
    OpenProject().Name = QStringLiteral("Установка 1");
    QString file, name, folder;
    host.GetProjectFileName(file);
    host.GetProjectName(name);
    host.GetProjectFolder(folder);
    EXPECT_EQ(file, QStringLiteral("/work/projects/Plant.sop"));
    EXPECT_EQ(name, QStringLiteral("Установка 1"));
    EXPECT_EQ(folder, QStringLiteral("/work/projects/"));
}

TEST_F(HostProject, MnemoLookupsFollowTheTreeAndTheList)
{
    // Цех\Линия holds the line and a pop-up that is in no list; the overview
    // lies under the root. The line is read and shown, the overview only listed.
    scopix::TProjectTreeModel &tree = OpenProject().Tree;
    tree.Clear(QStringLiteral("Стенд"));
    const int line = tree.AddBranch(tree.AddBranch(MnemoTreeRoot, QStringLiteral("Цех")),
                                    QStringLiteral("Линия"));
    tree.AddMnemo(line, Entry(MnemoID, QStringLiteral("Схема линии")));
    tree.AddMnemo(line, Entry(PopUpID, QStringLiteral("Окно"), true));
    tree.AddMnemo(MnemoTreeRoot, Entry(OverviewID, QStringLiteral("Обзор")));
    world->WriteMnemo(MnemoID, {}); // its file names it "Схема"
    TMnemo *shown = mnemos->GetItem(mnemos->AddMnemo(MnemoID));
    world->shell.current = shown;
    ASSERT_TRUE(shown->ShowMnemo());
    TMnemo *overview = mnemos->GetItem(mnemos->AddMnemo(OverviewID));
    overview->Header().Name = QStringLiteral("Обзор");
    overview->Header().Comments = QStringLiteral("правлено");

    const QString none = scopix::TOpenProject::NoSuchMnemo;
    struct Case
    {
        QUuid id;
        QString name, comments, fullName;
        bool exists, visible, popUp, params;
        QUuid prev, next;
    };
    const Case cases[] = {
        // A mnemo of the list answers with its header, not with the tree's entry.
        {MnemoID, QStringLiteral("Схема"), QString(), QStringLiteral("Цех\\Линия\\Схема"), true,
         true, false, true, QUuid(), OverviewID},
        {OverviewID, QStringLiteral("Обзор"), QStringLiteral("правлено"), QStringLiteral("Обзор"),
         true, false, false, true, MnemoID, QUuid()},
        // In no list, and not in the run-mode tree: no neighbours there.
        {PopUpID, QStringLiteral("Окно"), QStringLiteral("о Окно"),
         QStringLiteral("Цех\\Линия\\Окно"), false, false, true, false, QUuid(), QUuid()},
        {QUuid::createUuid(), none, none, none, false, false, false, false, QUuid(), QUuid()},
        {QUuid(), none, none, none, false, false, false, false, QUuid(), QUuid()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toString().toStdString());
        QString text;
        host.GetMnemoName(c.id, text);
        EXPECT_EQ(text, c.name);
        host.GetMnemoComments(c.id, text);
        EXPECT_EQ(text, c.comments);
        host.GetFullMnemoName(c.id, text);
        EXPECT_EQ(text, c.fullName);
        EXPECT_EQ(host.MnemoExists(c.id), c.exists);
        EXPECT_EQ(host.IsMnemoVisible(c.id), c.visible);
        EXPECT_EQ(host.IsPopUpMnemo(c.id), c.popUp);
        EXPECT_EQ(host.GetMnParamAddrList(c.id) != nullptr, c.params);
        QUuid other;
        host.GetPrevMnemo(c.id, other);
        EXPECT_EQ(other, c.prev);
        host.GetNextMnemo(c.id, other);
        EXPECT_EQ(other, c.next);
    }
    EXPECT_EQ(host.GetMnParamAddrList(MnemoID), &shown->Data().ParamList);

    // Closing the project empties the tree: nothing is known any more.
    OpenProject().Reset();
    QString text;
    host.GetMnemoName(OverviewID, text);
    EXPECT_EQ(text, none);
    EXPECT_EQ(host.GetMnParamAddrList(OverviewID), nullptr);
}

TEST_F(HostProject, LoadErrorsAreTakenForTheWholeObjectLoopOnly)
{
    // The object complains at passport registration and at its mode call.
    QWidget *self = nullptr;
    QStringList taken;
    world->factory.behaviours[QStringLiteral("A")].passps = {{World::Analog(1, 1), 0}};
    world->factory.behaviours[QStringLiteral("A")].onCall = [&](const QString &call, QWidget *w) {
        if (call != QStringLiteral("Passps") && call != QStringLiteral("Work"))
            return; // the unloading at the end calls too, after this body
        self = w;
        if (host.AddMnemoLoadError(w, call))
            taken << call;
    };
    world->WriteMnemo(MnemoID, {{QStringLiteral("A")}});
    TMnemo *m = mnemos->GetItem(mnemos->AddMnemo(MnemoID));
    world->shell.current = m;
    ASSERT_TRUE(m->ShowMnemo());
    EXPECT_EQ(taken, QStringList({QStringLiteral("Passps"), QStringLiteral("Work")}));
    EXPECT_EQ(world->shell.loadErrorsShown,
              QStringList({QStringLiteral("Passps"), QStringLiteral("Work")}));
    // Once read, nothing is taken any more.
    ASSERT_NE(self, nullptr);
    EXPECT_FALSE(host.IsMnemoLoading(self));
    EXPECT_FALSE(host.AddMnemoLoadError(self, QStringLiteral("поздно")));
    EXPECT_EQ(OpenProject().LoadingMnemo(), nullptr);
}

TEST_F(HostProject, ObjectsAnswerTheirGuidShownOrDetached)
{
    const StoredObject shown{QStringLiteral("A")}, member{QStringLiteral("B")};
    // B is the member of a group shown only at value 1 of a passport without data yet.
    const QString groups =
        QStringLiteral("<Groups><Group ID=\"{6A000000-0000-4000-8000-000000000002}\">"
                       "<Name>Г</Name><Connected>true</Connected><Passp>$00$02$01$0001$02</Passp>"
                       "<VisibleWhen>0</VisibleWhen><DownAnValue>0</DownAnValue>"
                       "<UpAnValue>0</UpAnValue><HideInDesign>false</HideInDesign>"
                       "<Control ID=\"%1\"/></Group></Groups>")
            .arg(sx::GuidToString(member.id));
    world->WriteMnemo(MnemoID, {shown, member}, 200, 100, groups);
    TMnemo *m = mnemos->GetItem(mnemos->AddMnemo(MnemoID));
    world->shell.current = m;
    ASSERT_TRUE(m->ShowMnemo());
    QWidget *detached = m->ObjectByID(member.id)->Control();
    ASSERT_EQ(detached->parentWidget(), nullptr);
    QUuid id;
    host.GetMnemoObjectGUID(m->ObjectByID(shown.id)->Control(), id);
    EXPECT_EQ(id, shown.id);
    host.GetMnemoObjectGUID(detached, id);
    EXPECT_EQ(id, member.id);
    QWidget stray;
    host.GetMnemoObjectGUID(&stray, id);
    EXPECT_TRUE(id.isNull());
}

} // namespace
