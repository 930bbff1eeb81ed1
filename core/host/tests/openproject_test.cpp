// The host answers the project's questions from the open project alone: no
// main window, no shell. A mnemo read from its file takes load errors from its
// objects for the whole object loop, and its objects answer their GUID even
// while detached as members of a hidden group.

#include "mnemofixture.h"
#include "openproject.h"
#include "sxcontrolhost.h"

#include "messages.h"
#include "settings.h"

#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace mtest;
using scopix::OpenProject;

namespace {

const QUuid MnemoID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455556666}");

class HostProject : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scopix::MessageScript::clear();
        scopix::Settings() = scopix::TSettings();
        OpenProject().Reset();
        world = std::make_unique<World>(WorkFolder(
            QStringLiteral("HostProject_") +
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())));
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
