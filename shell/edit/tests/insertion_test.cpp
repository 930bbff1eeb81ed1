/*
 * Follows an object class from the insert menu to the mnemo and on to the object's property
 * dialog. The insertion test runs the centre, pop-up and drop paths against one host and looks at
 * which class the factory made and where the object landed. The dialog tests script the probe's
 * Edit call to cancel, accept or throw, then check the undo step, the help file and the scroll
 * position. The last part covers rebuilding the menus after a palette change.
 */
#include "editfixture.h"

#include "designer.h"
#include "moclasses.h"
#include "qtgtest.h"

#include <QMenu>
#include <QMimeData>

using namespace scopix;

using namespace etest;
using namespace scopix::edit;

namespace {

class Insertion : public EditTest
{
};

TEST_F(Insertion, MenusGroupClassesByPageWithoutCaseAndSkipDisabledOnes)
{
    scopix::TMOClassList classes;
    const auto add = [&](const char *name, const char *page, bool enabled) {
        return classes
            .AddClass(QUuid::createUuid(), nullptr, QStringLiteral("T") + QString::fromUtf8(name),
                      QString::fromUtf8(name), QString(), QIcon(), QString::fromUtf8(page),
                      QStringLiteral("x.bpl"), enabled)
            .ID;
    };
    // The disabled class still takes an index, so the list runs gauge 0, hidden 1, lamp 2, bar 3.
    // The bar's item tag 3 below is that index, not its place in the submenu.
    const QUuid gauge = add("Стрелка", "Приборы", true);
    add("Скрытый", "Приборы", false);
    const QUuid lamp = add("Лампа", "Фигуры", true);
    const QUuid bar = add("Столбик", "приборы", true);
    const QList<TInsertSubmenu> layout = InsertMenuLayout(classes);
    ASSERT_EQ(layout.size(), 2);
    // The two spellings of the page make one submenu, and its caption keeps the capital letter of
    // the first class.
    EXPECT_EQ(layout[0].Caption, QStringLiteral("Приборы"));
    EXPECT_EQ(layout[0].Tag, 3);
    ASSERT_EQ(layout[0].Items.size(), 2);
    EXPECT_EQ(layout[0].Items[0].ClassID, gauge);
    EXPECT_EQ(layout[0].Items[1].ClassID, bar);
    EXPECT_EQ(layout[0].Items[1].Tag, 3);
    EXPECT_EQ(layout[1].Items[0].ClassID, lamp);
    EXPECT_EQ(classes.GetItem(3)->Action.ClassID, bar);

    // The pop-up menu's items pick their class, not the action.
    QMenu menu;
    QList<QUuid> picked;
    BuildInsertMenu(menu, classes, {}, [&](const QUuid &id) { picked << id; });
    ASSERT_EQ(menu.actions().size(), 2);
    QMenu *page = menu.actions()[1]->menu();
    ASSERT_EQ(page->actions().size(), 1);
    EXPECT_EQ(page->actions()[0]->text(), QStringLiteral("Лампа"));
    EXPECT_EQ(page->actions()[0]->data().toUuid(), lamp); // never the index
    page->actions()[0]->trigger();
    EXPECT_EQ(picked, QList<QUuid>({lamp}));
    // A second build on the same menu replaces its submenus; appending would give 4.
    BuildInsertMenu(menu, classes, {});
    EXPECT_EQ(menu.actions().size(), 2);
}

TEST_F(Insertion, CentrePointFollowsTheVisiblePartOfALargerMnemo)
{
    // Each axis takes half of the smaller of mnemo and view and adds the scroll: 100 / 2 + 30 = 80
    // and 50 / 2 + 20 = 45. In the third case the view is taller than the mnemo, so y is 100 / 2 =
    // 50.
    EXPECT_EQ(CenterInsertPoint({200, 100}, {300, 200}, {0, 0}), QPoint(100, 50));
    EXPECT_EQ(CenterInsertPoint({200, 100}, {100, 50}, {30, 20}), QPoint(80, 45));
    EXPECT_EQ(CenterInsertPoint({200, 100}, {100, 300}, {30, 0}), QPoint(80, 50));
}

TEST_F(Insertion, EveryPathInsertsTheClassItNamesAtItsPoint)
{
    OpenABC();
    host.box = {100, 50};
    host.scroll = {30, 20};
    const struct
    {
        const char *path;
        std::function<bool()> insert;
        QPoint at;
    } cases[] = {
        {"centre", [&] { return InsertObjectAtCenter(host, OtherClass); }, {80, 45}},
        {"pop-up",
         [&] {
             host.popup = mnemo->mapToGlobal(QPoint(25, 35));
             return OnInsertMOMenuItemClick(host, OtherClass);
         },
         {25, 35}},
        {"drop",
         [&] {
             std::unique_ptr<QMimeData> data(PaletteDragData(OtherClass));
             // The drop is given a bare pointer, so data has to live through both calls. Dropping
             // is tried only if dragging over was accepted.
             scopix::DesignerDrop drop{nullptr, data.get(), mnemo.get(), {60, 30}};
             return DesignerDragOver(host, drop) && DesignerDragDrop(host, drop);
         },
         {60, 30}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        // Cleared so that the class left by the previous path cannot satisfy the check.
        factory.lastCreated = QUuid();
        const int before = mnemo->ObjectCount();
        ASSERT_TRUE(c.insert());
        EXPECT_EQ(factory.lastCreated, OtherClass);
        ASSERT_EQ(mnemo->ObjectCount(), before + 1);
        EXPECT_EQ(mnemo->Object(before)->Control()->pos(), c.at);
    }
    // Plain text is refused even though it holds the ID of a class that the paths above could
    // insert.
    QMimeData foreign;
    foreign.setText(sx::GuidToString(OtherClass));
    EXPECT_FALSE(DesignerDragOver(host, {nullptr, &foreign, mnemo.get(), {1, 1}}));
    host.adjust = false;
    EXPECT_FALSE(InsertObjectAtCenter(host, OtherClass));
}

TEST_F(Insertion, ObjectDialogRecordsOnePropStepOnlyWhenConfirmed)
{
    OpenABC();
    ProbeItem *a = ByName(QStringLiteral("A"));
    host.packages[a->Control()] = QStringLiteral("Probe.bpl");
    host.scroll = {5, 6};
    QString helpDuring;
    // Plays the user: while the dialog is open it changes the value and scrolls the view. The
    // scroll must be back at (5, 6) afterwards, whether the dialog is cancelled or confirmed.
    a->Gauge()->b.onCall = [&](const QString &call, QWidget *) {
        if (call != QStringLiteral("Edit"))
            return;
        helpDuring = CurrentHelpFile();
        host.scroll = {0, 0};
        a->Value = QStringLiteral("new");
    };
    host.selection.items = {a->Control()};

    a->Gauge()->b.acceptEdit = false;
    EXPECT_FALSE(MOPropActionExecute(host, nullptr));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_EQ(mnemo->UndoList().root().childNodes().count(), 0);
    EXPECT_FALSE(mnemo->Modified());
    EXPECT_EQ(helpDuring, ClassHelpFile(QStringLiteral("Probe.bpl")));
    EXPECT_TRUE(helpDuring.endsWith(QStringLiteral("/Help/Probe.html")));
    EXPECT_EQ(CurrentHelpFile(), ProgramHelpFile());
    EXPECT_EQ(host.scroll, QPoint(5, 6));

    // Back to empty, so that the old value stored in the step can be told from the new one the
    // dialog sets again.
    a->Value.clear();
    a->Gauge()->b.acceptEdit = true;
    host.log.clear();
    // The object under the cursor wins over the selection.
    host.selection.items = {ByName(QStringLiteral("B"))->Control()};
    EXPECT_TRUE(MOPropActionExecute(host, a->Control()));
    ASSERT_EQ(mnemo->UndoList().count(), 1);
    const TUndo &step = *mnemo->UndoList().GetItem(0);
    EXPECT_EQ(step.Kind, TUndoKind::ObjectProperties);
    EXPECT_EQ(step.Node.tagName(), QStringLiteral("Prop"));
    EXPECT_EQ(mnxml::ChildText(step.Node.firstChildElement().firstChildElement("Properties"),
                               QStringLiteral("Value")),
              QString());
    EXPECT_TRUE(mnemo->Modified());
    EXPECT_EQ(host.log, QStringList({"bounds", "rules", "activate", "scroll"}));
    EXPECT_EQ(host.scroll, QPoint(5, 6));
}

TEST_F(Insertion, TheHelpFileComesBackWhenTheDialogThrows)
{
    OpenABC();
    ProbeItem *a = ByName(QStringLiteral("A"));
    host.packages[a->Control()] = QStringLiteral("Probe.bpl");
    a->Gauge()->b.onCall = [](const QString &call, QWidget *) {
        if (call == QStringLiteral("Edit"))
            throw std::runtime_error("dialog fault");
    };
    // The exception must reach the caller, yet the help file is restored, nothing stays under the
    // undo root and the host is still activated.
    EXPECT_THROW(EditObjectProperties(host, *mnemo, a->Control(), false, false, {}),
                 std::runtime_error);
    EXPECT_EQ(CurrentHelpFile(), ProgramHelpFile());
    EXPECT_EQ(mnemo->UndoList().root().childNodes().count(), 0);
    EXPECT_TRUE(host.log.contains(QStringLiteral("activate")));
}

} // namespace

namespace {

class PaletteHost : public TestHost
{
public:
    bool answer = false;
    int rebuilt = 0;
    bool ConfigurePalette() override { return answer; }
    void RebuildInsertMenus() override { ++rebuilt; }
};

TEST(PaletteConfiguration, MenusAreRebuiltOnlyWhenTheDialogChangedTheClasses)
{
    PaletteHost host;
    EXPECT_TRUE(AdjustObjectPaletteActionUpdate(host));
    EXPECT_FALSE(AdjustObjectPaletteActionExecute(host));
    host.answer = true;
    EXPECT_TRUE(AdjustObjectPaletteActionExecute(host));
    // The dialog's answer is still true here, so only adjust being off stops a second rebuild and
    // the count stays 1.
    host.adjust = false;
    EXPECT_FALSE(AdjustObjectPaletteActionUpdate(host));
    EXPECT_FALSE(AdjustObjectPaletteActionExecute(host));
    EXPECT_EQ(host.rebuilt, 1);
}

} // namespace
