// Registration against a fake host: the thirteen services in order, the debug
// group, both classes, and the one renderer with the current project's folder.

#include "fakehost.h"
#include "registration.h"
#include "solidfigobjects.h"
#include "solidfigservices.h"

#include "qtgtest.h"

#include <QIcon>

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

// Runs the registration routine in-process against a fake host. Record stands in for the program's
// callback: it stores what it is given in g_calls and replies from g_answers, while the host notes
// which services were asked for. The tests then compare both logs with the expected order and look
// at the service table and the shared renderer. Those two outlive a single registration, as do the
// logs, so the fixture resets them around each test.
struct Registered
{
    QUuid id;
    TMOClassRef cls = nullptr;
    QString name, comments, page;
    QSize iconSize;
};
QList<Registered> g_calls;
QList<bool> g_answers; // per call; true when the list runs out

bool Record(QUuid ID, TMOClassRef Class, const char *Name, const char *Comments, const QIcon *Icon,
            const char *PalettePage)
{
    // The strings are copied, so they stay valid after the callback returns. A missing icon is
    // stored as an invalid size, which fails the 32 by 32 check.
    g_calls.append({ID, Class, QString::fromUtf8(Name), QString::fromUtf8(Comments),
                    QString::fromUtf8(PalettePage),
                    Icon ? Icon->actualSize(QSize(32, 32)) : QSize()});
    // Answers are used up from the front, one per call, so a test fills the list again before each
    // registration.
    return g_answers.isEmpty() ? true : g_answers.takeFirst();
}

// The table's order and GUIDs.
const QList<QUuid> ServiceOrder = {
    sx::Guid("{BEF38A90-8563-4AF2-B766-65954B07F5E7}"),
    sx::Guid("{FB6080DF-3E4E-4A07-91AB-DC3D401952C7}"),
    sx::Guid("{E1843415-A598-4C95-8F9C-F8F716FE853B}"),
    sx::Guid("{457B769E-4C40-4E37-B056-9F4E3889DA9A}"),
    sx::Guid("{F4A3A9BA-ECB3-4665-983C-7657774A6330}"),
    sx::Guid("{A2E7D4A4-FD1D-434A-8335-FED8CFEFA461}"),
    sx::Guid("{457AC12F-C01A-475B-B20B-1AC0996C52EE}"),
    sx::Guid("{D284EAC9-815F-4C26-AFDE-8C7838211DC0}"),
    sx::Guid("{43A2C1CE-E5F3-49C9-8419-1C4EB71E4BBD}"),
    sx::Guid("{65A593C9-CF6D-44FD-9728-08B205081C72}"),
    sx::Guid("{0692D868-03D2-439D-B34B-B871D0DDDA58}"),
    sx::Guid("{9509816D-F083-4893-AB9B-BABABCF24FB2}"),
    sx::Guid("{29AE77F5-98ED-4F16-AEBC-F771B5080965}"),
};

class Registration : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_answers.clear();
        // The renderer and the services live for the whole process; a renderer left by an earlier
        // test would defeat the checks for null.
        FreeGLRenderClass();
        ReleaseHostServices();
    }
    void TearDown() override
    {
        FreeGLRenderClass();
        ReleaseHostServices();
    }
};

} // namespace

TEST_F(Registration, BothClassesWithEveryService)
{
    FakeHost host;
    ASSERT_TRUE(RegisterAllMnemoClasses(&Record, &host));
    // Compares order as well as content: the services must be asked for in the table's sequence,
    // without repeats.
    EXPECT_EQ(host.asked, ServiceOrder);
    EXPECT_EQ(host.openedGroups, QStringList{"Tarnis_Debug|"});
    EXPECT_EQ(HostServices().DebugGroupHandle, 17);
    ASSERT_EQ(g_calls.size(), 2);
    EXPECT_EQ(g_calls[0].id, sx::Guid("{7500540F-9EA5-42F0-B5AA-37E203DFCBB8}"));
    EXPECT_STREQ(g_calls[0].cls->className(), "TSolidFigBase");
    EXPECT_EQ(g_calls[0].name, "Трехмерный примитив");
    EXPECT_EQ(g_calls[1].id, sx::Guid("{C2E8A5A0-69D4-45BD-9731-507F97AC3363}"));
    EXPECT_STREQ(g_calls[1].cls->className(), "TSolidFigFreeForm");
    EXPECT_EQ(g_calls[1].name, "Импортируемый объект");
    for (const Registered &r : g_calls) {
        EXPECT_TRUE(IsMOControlClass(r.cls));
        EXPECT_EQ(r.comments, "Базовые трехмерные фигуры");
        EXPECT_EQ(r.page, "Трехмерные фигуры");
        EXPECT_EQ(r.iconSize, QSize(32, 32)) << "icon resource missing";
    }
    ASSERT_NE(GLRenderClass(), nullptr);
    EXPECT_EQ(GLRenderClass()->textureFolder(), "/projects/one/Scopix/GLScene/");
}

TEST_F(Registration, ARefusedServiceStopsEverything)
{
    for (int refused = 0; refused < ServiceOrder.size(); ++refused) {
        SCOPED_TRACE(refused);
        g_calls.clear();
        // The services filled before the refusal in the previous pass are dropped, so each pass
        // starts from an empty table.
        ReleaseHostServices();
        FakeHost host({ServiceOrder[refused]});
        EXPECT_FALSE(RegisterAllMnemoClasses(&Record, &host));
        // The request that is refused is the last one made. With refused = 2, the host has been
        // asked for entries 0, 1 and 2 and nothing after them.
        EXPECT_EQ(host.asked, ServiceOrder.mid(0, refused + 1));
        EXPECT_TRUE(g_calls.isEmpty());
        EXPECT_TRUE(host.openedGroups.isEmpty());
        // Services come before the debug group, the classes and the renderer, so a refusal leaves
        // none of these behind.
        EXPECT_EQ(GLRenderClass(), nullptr);
    }
    // The eleventh (transparency): the ten before it stay filled.
    ReleaseHostServices();
    FakeHost host({ServiceOrder[10]});
    EXPECT_FALSE(RegisterAllMnemoClasses(&Record, &host));
    EXPECT_NE(HostServices().SXEvents, nullptr);
    EXPECT_EQ(HostServices().SXTransparency, nullptr);
}

TEST_F(Registration, WithoutAHostBothClassesAndNoRenderer)
{
    // The result is true when at least one class was accepted.
    const struct
    {
        QList<bool> answers;
        bool result;
    } cases[] = {
        {{true, true}, true},
        {{false, true}, true},
        {{true, false}, true},
        {{false, false}, false},
    };
    for (const auto &c : cases) {
        g_calls.clear();
        g_answers = c.answers;
        EXPECT_EQ(RegisterAllMnemoClasses(&Record, nullptr), c.result);
        // A refusal of the first class does not keep the second from being offered.
        EXPECT_EQ(g_calls.size(), 2);
        EXPECT_EQ(GLRenderClass(), nullptr);
    }
    // Without a callback there is nobody to register with, so the routine reports failure.
    EXPECT_FALSE(RegisterAllMnemoClasses(nullptr, nullptr));
}

TEST_F(Registration, ASecondRegistrationKeepsTheRendererWithTheNewFolder)
{
    FakeHost first;
    ASSERT_TRUE(RegisterAllMnemoClasses(&Record, &first));
    TGLRenderClass *renderer = GLRenderClass();
    ASSERT_NE(renderer, nullptr);
    FakeHost second;
    second.projectFolder = "/projects/two/";
    ASSERT_TRUE(RegisterAllMnemoClasses(&Record, &second));
    // The same object must stay, since controls may already hold a pointer to it; what changes is
    // its folder.
    EXPECT_EQ(GLRenderClass(), renderer);
    // The project folder with Scopix/GLScene/ added: "/projects/two/" becomes
    // "/projects/two/Scopix/GLScene/".
    EXPECT_EQ(renderer->textureFolder(), "/projects/two/Scopix/GLScene/");
}
