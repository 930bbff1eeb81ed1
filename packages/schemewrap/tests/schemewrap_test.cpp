// The scheme viewer object: creation, the stored list, the file-name rule and
// its two ways of reporting, the zoom menu, and the registration without a viewer.

#include "fixture.h"
#include "registration.h"
#include "schemewrap.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <memory>

using namespace schemewrap;

namespace {

// Pairs each property's name with its caption, not its value, in the order in which the object
// lists them.
QStringList StoredNames(TSchemeWrap &o)
{
    TMOPropList list;
    o.GetStoredMOPropList(list);
    QStringList out;
    for (int i = 0; i < list.Count(); ++i)
        out << list.GetItem(i).Name + "=" + list.GetItem(i).Caption;
    return out;
}

// Relies on the zoom label being the first QLabel in the viewer's status bar. The text can be read
// while the bar is hidden.
QString ZoomLabel(TSchemeWrap &o)
{
    return o.ViewerWidget()->findChild<QStatusBar *>()->findChildren<QLabel *>().at(0)->text();
}

class SchemeWrapObject : public SchemeWrapFixture
{
};

} // namespace

// Scale 0 is the step that the zoom menu shows as "100 %". Creating an object without a file must
// not report anything.
TEST_F(SchemeWrapObject, StartsSmallWithBothBarsHiddenAndNoFile)
{
    TSchemeWrap o;
    EXPECT_EQ(o.size(), QSize(200, 200));
    EXPECT_EQ(o.Scale(), 0);
    EXPECT_FALSE(o.Property38());
    EXPECT_FALSE(o.sdeStatusVisible());
    EXPECT_FALSE(o.sdeToolbarVisible());
    EXPECT_EQ(o.FileName(), QString());
    EXPECT_EQ(o.sdeFileName(), QString());
    // The viewer's property is read by name; 0 is QFrame::NoFrame.
    EXPECT_EQ(o.ViewerWidget()->property("frameShape").toInt(), 0) << "no border";
    EXPECT_TRUE(boxes().isEmpty());
}

TEST_F(SchemeWrapObject, AnswersItsThreeInterfacesOnly)
{
    TSchemeWrap o;
    IInterface *root = MOControlOf(&o);
    ASSERT_NE(root, nullptr);
    const QList<QUuid> answered = {IMOProperties_::IID, IMOProperties::IID, IMOAdjust::IID};
    // Walks the whole query order, so an interface answered by mistake fails the test just like
    // one that is missing.
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        void *p = nullptr;
        EXPECT_EQ(root->QueryInterface(iid, &p) == sx::S_OK, answered.contains(iid))
            << iid.toString().toStdString();
    }
}

TEST_F(SchemeWrapObject, StoresOnlyTheShownBarsThenTheFileName)
{
    // A hidden bar leaves no entry at all. The file name is listed in every case, after the bars.
    const struct
    {
        bool status, toolbar;
        QStringList stored;
    } cases[] = {
        {false, false, {"SDE_FileName=Имя файла"}},
        {true, false, {"SDE_StatusVisible=StatusVisible", "SDE_FileName=Имя файла"}},
        {false, true, {"SDE_ToolbarVisible=ToolbarVisible", "SDE_FileName=Имя файла"}},
        {true,
         true,
         {"SDE_StatusVisible=StatusVisible", "SDE_ToolbarVisible=ToolbarVisible",
          "SDE_FileName=Имя файла"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << c.toolbar);
        TSchemeWrap o;
        o.setSdeStatusVisible(c.status);
        o.setSdeToolbarVisible(c.toolbar);
        EXPECT_EQ(StoredNames(o), c.stored);
        TMOPropList published;
        o.GetPublishedMOPropList(published);
        EXPECT_EQ(published.Count(), 0);
        // Hidden bars aren't stored, so restoring can't switch one off. Both therefore have to
        // return to hidden first, or an object would keep a bar that its stored data doesn't
        // mention.
        o.BeforeRestoreProperties();
        EXPECT_FALSE(o.sdeStatusVisible());
        EXPECT_FALSE(o.sdeToolbarVisible());
    }
}

TEST_F(SchemeWrapObject, FileNameRule)
{
    const QString outside = root + "/Other/South.sde";
    // Relative names are looked up below the project folder, so "station/NORTH.sde" opens
    // Station/North.sde, and a missing one is reported with its resolved path. Drive and network
    // names are reported as stored. An empty name opens nothing and reports nothing.
    const struct
    {
        const char *what;
        QString stored;
        QString opened;  // empty: nothing shown
        QString missing; // the path named by the not-found message
    } cases[] = {
        {"relative with backslashes", "Station\\North.sde", project + "/Station/North.sde", ""},
        {"nested, another case", "station/NORTH.sde", project + "/Station/North.sde", ""},
        {"in the project folder", "Top.sde", project + "/Top.sde", ""},
        {"relative, missing", "Station\\South.sde", "", project + "/Station/South.sde"},
        {"drive", "D:\\Schemes\\North.sde", "", "D:\\Schemes\\North.sde"},
        {"network", "\\\\server\\share\\North.sde", "", "\\\\server\\share\\North.sde"},
        {"Linux absolute", outside, outside, ""},
        {"empty", "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are recorded globally, so they are cleared for each case. The new object likewise
        // starts without a hint.
        scopix::MessageScript::clear();
        TSchemeWrap o;
        o.setSdeFileName(c.stored);
        EXPECT_EQ(o.sdeFileName(), c.stored) << "the stored name stays as given";
        EXPECT_EQ(o.FileName(), c.opened);
        if (c.missing.isEmpty()) {
            EXPECT_TRUE(boxes().isEmpty());
            EXPECT_FALSE(o.hintShown());
        } else {
            const QString message = "Файл '" + c.missing + "' не найден";
            // Stops the test before the indexing below if no box was recorded.
            ASSERT_EQ(boxes().size(), 1);
            EXPECT_EQ(boxes()[0].caption, "'Modus' - Ошибка !");
            EXPECT_EQ(boxes()[0].text, message);
            EXPECT_EQ(boxes()[0].icon, QMessageBox::Critical);
            EXPECT_TRUE(o.hintShown());
            EXPECT_EQ(o.hintText(), message);
        }
    }
}

TEST_F(SchemeWrapObject, AMissingFileIsALoadErrorWhileTheMnemoLoadsElseABox)
{
    TSchemeWrap o;
    // The fake host takes an error text only while loading is true, so this one setting decides
    // between the load error list and the message box.
    host.loading = true;
    o.setSdeFileName("Station\\Gone.sde");
    const QString message = "Файл '" + project + "/Station/Gone.sde' не найден";
    // The load error puts the object's name before the message, while the box further down shows
    // the message alone.
    EXPECT_EQ(host.loadErrors, QStringList({"Объект 'Modus' - " + message}));
    EXPECT_TRUE(boxes().isEmpty());

    host.loading = false;
    // Setting the same name again has to try the file again and report it again; the setter may
    // not skip an unchanged name.
    o.setSdeFileName("Station\\Gone.sde");
    EXPECT_EQ(host.loadErrors.size(), 1);
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_EQ(boxes()[0].text, message);

    // A later good name takes the hint away.
    o.setSdeFileName("Top.sde");
    EXPECT_FALSE(o.hintShown());
    EXPECT_EQ(o.hintText(), QString());
}

// Here the name resolves to an existing file and the viewer turns it down. The stored name stays,
// so it would be saved again, while FileName() is empty because nothing is shown.
TEST_F(SchemeWrapObject, AFileTheViewerCannotShowTakesTheSamePath)
{
    TSchemeWrap o;
    o.setSdeFileName("Foreign.sde");
    ASSERT_EQ(boxes().size(), 1);
    EXPECT_TRUE(boxes()[0].text.contains(project + "/Foreign.sde"))
        << boxes()[0].text.toStdString();
    EXPECT_EQ(o.sdeFileName(), "Foreign.sde");
    EXPECT_EQ(o.FileName(), QString());
    EXPECT_TRUE(o.hintShown());
}

TEST_F(SchemeWrapObject, ZoomMenuItemsAndTheirSteps)
{
    TSchemeWrap o;
    o.setSdeFileName("Top.sde");
    const QList<QAction *> items = o.ZoomMenu()->actions();
    ASSERT_EQ(items.size(), ZoomMenuItems);
    // Each action carries its own position as data, the separator included, so positions and tags
    // must stay in step when the menu changes.
    for (int tag = 0; tag < items.size(); ++tag)
        EXPECT_EQ(items[tag]->data().toInt(), tag);
    EXPECT_EQ(items[0]->text(), "По размеру окна");
    EXPECT_TRUE(items[1]->isSeparator());
    // Scale counts steps from 100 %, not percent: "140 %" is one step up and "6 %" is eight steps
    // down.
    const struct
    {
        const char *caption;
        int scale;
    } cases[] = {{"100 %", 0}, {"1100 %", 7}, {"6 %", -8}, {"140 %", 1}, {"70 %", -1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption);
        // Items are found by caption, so this stays null when the menu has no such entry, and the
        // assertion stops the test before the trigger.
        QAction *item = nullptr;
        for (QAction *a : items)
            if (a->text() == c.caption)
                item = a;
        ASSERT_NE(item, nullptr);
        item->trigger();
        EXPECT_EQ(o.Scale(), c.scale);
        EXPECT_EQ(ZoomLabel(o), c.caption);
    }
    // The scheme is 300 wide, so fitting it into 200 needs about two thirds of full size, far from
    // "6 %".
    o.resize(200, 200);
    items[0]->trigger();
    EXPECT_NE(ZoomLabel(o), "6 %") << "fitted to the window";
    items[1]->trigger();
    // The last case of the table left the scale at -1. Neither fitting to the window nor the
    // separator may change that number.
    EXPECT_EQ(o.Scale(), -1) << "the separator does nothing";
}

TEST_F(SchemeWrapObject, RightClickPopsTheZoomMenuUp)
{
    QWidget mnemo;
    // The mnemo owns the object and deletes it at the end of the test.
    auto *o = new TSchemeWrap(&mnemo);
    o->setSdeFileName("Top.sde");
    mnemo.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mnemo));
    // The click is sent to the scroll area's viewport, the widget that covers the visible part of
    // the scheme.
    QWidget *viewport = o->ViewerWidget()->findChild<QScrollArea *>()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(3, 3));
    // This line is reached only if the menu pops up without blocking; a menu that ran its own
    // event loop would hold up the click.
    EXPECT_TRUE(o->ZoomMenu()->isVisible());
    // An open popup would go on taking the mouse input, so it is closed before the test ends.
    o->ZoomMenu()->hide();
}

// Entering work mode leaves the flag as it is; only the change to adjust mode resets it.
TEST_F(SchemeWrapObject, AdjustModeClearsProperty38)
{
    TSchemeWrap o;
    o.SetProperty38(true);
    o.SetWorkMode();
    EXPECT_TRUE(o.Property38());
    o.SetAdjustMode();
    EXPECT_FALSE(o.Property38());
}

TEST_F(SchemeWrapObject, RegistrationWithoutTheViewerShowsTheBoxAndRegistersNothing)
{
    // Points the global library path at a file that doesn't exist. SetUp sets the real path again
    // for the next test.
    SetViewerLibraryPath(root + "/nowhere/SchemeView.so");
    int calls = 0;
    // The callback is passed as a plain function pointer, so the lambda can't capture the counter
    // and reaches it through this static.
    static int *s_calls = nullptr;
    s_calls = &calls;
    const auto record = [](QUuid, TMOClassRef, const char *, const char *, const QIcon *,
                           const char *) {
        ++*s_calls;
        return true;
    };
    for (bool withHost : {true, false}) {
        SCOPED_TRACE(withHost);
        scopix::MessageScript::clear();
        // SetUp already queried this host for the services, so the record has to be emptied before
        // it can show that registration asked for nothing.
        host.asked.clear();
        EXPECT_FALSE(RegisterAllClasses(record, withHost ? &host : nullptr));
        EXPECT_EQ(calls, 0);
        EXPECT_TRUE(host.asked.isEmpty()) << "the probe comes first";
        ASSERT_EQ(boxes().size(), 1);
        EXPECT_EQ(boxes()[0].caption, "SchemeWrap.bpl: Ошибка !");
        EXPECT_EQ(boxes()[0].icon, QMessageBox::Critical);
        const QString text = boxes()[0].text;
        // The fixed sentence is followed by the reason in parentheses, and that reason has to name
        // the library path that was tried.
        EXPECT_TRUE(text.startsWith("Ошибка при работе с Modus\n\r(")) << text.toStdString();
        EXPECT_TRUE(text.endsWith(")"));
        EXPECT_TRUE(text.contains("nowhere/SchemeView.so")) << text.toStdString();
    }
    // Creating an object without the viewer library throws, so no half-built object is left
    // behind.
    EXPECT_THROW(TSchemeWrap(), TViewerError);
}
