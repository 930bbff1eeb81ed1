// The viewer control through its dispatch ids, as a package drives it, and the
// library's export.

#include "schemeviewabi.h"
#include "schemeviewer.h"

#include "qtgtest.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <memory>

using namespace schemeview;

namespace {

// Creates or overwrites the file in the test work folder and returns its full path. The data is
// flushed when the QFile leaves scope, so a caller can hand the path to the viewer straight away.
QString WriteScheme(const QString &name, const QByteArray &data)
{
    const QString path = QDir(qEnvironmentVariable("SCOPIX_TEST_WORK")).filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return path;
}

// The sheet is 400 by 200, twice as wide as high; the canvas sizes expected by the zoom and fit
// tests are derived from these two numbers.
const QByteArray Sheet = R"(<scheme version="1" width="400" height="200">
  <rect x="0" y="0" width="400" height="200" stroke="none" fill="#00ff00"/></scheme>)";

class Viewer : public ::testing::Test
{
protected:
    // The window has to be on screen first: isVisible() on the bars depends on a shown parent, and
    // the viewport gets its real size from the layout. A failed ASSERT here keeps the test body
    // from running.
    void SetUp() override
    {
        viewer.resize(300, 300);
        viewer.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    }
    // Clears the text first, so a message found afterwards belongs to this call and not to an
    // earlier refusal.
    bool set(int id, const QVariant &v)
    {
        error.clear();
        return control().SetProperty(id, v, error);
    }
    IViewerControl &control() { return viewer; }

    SchemeViewer viewer;
    QString error;
};

} // namespace

TEST_F(Viewer, EachPropertyReadsBackWhatWasSet)
{
    const QString file = WriteScheme("sheet.sde", Sheet);
    // Order matters: the last row for an id stays in force, so the checks after the loop find
    // border style 1 and scale 7. An empty file name counts as a valid value and must be accepted.
    const struct
    {
        int id;
        QVariant value;
    } cases[] = {
        {DispAxBorderStyle, 0},
        {DispAxBorderStyle, 1},
        {DispFileName, file},
        {DispFileName, QString()},
        {DispScale, -8},
        {DispScale, 7},
        {DispToolbarVisible, false},
        {DispToolbarVisible, true},
        {DispStatusVisible, false},
        {DispStatusVisible, true},
        {DispWheelZoom, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ASSERT_TRUE(set(c.id, c.value)) << error.toStdString();
        EXPECT_EQ(control().Property(c.id), c.value);
    }
    EXPECT_EQ(viewer.frameShape(), QFrame::Box);
    // No property has id 99: reading it gives an invalid QVariant, writing it fails with a text.
    EXPECT_FALSE(control().Property(99).isValid());
    EXPECT_FALSE(set(99, 1));
    EXPECT_FALSE(error.isEmpty());
    // -9 and 8 lie one past the accepted ends -8 and 7; "x" is no number at all.
    for (const QVariant &bad : {QVariant(-9), QVariant(8), QVariant("x")}) {
        EXPECT_FALSE(set(DispScale, bad));
        EXPECT_TRUE(error.contains("Scale")) << error.toStdString();
    }
    EXPECT_FALSE(set(DispAxBorderStyle, 5));
    // The refused writes must leave the last accepted scale untouched.
    EXPECT_EQ(control().Property(DispScale), 7);
}

TEST_F(Viewer, ScaleStepsSizeTheCanvasAndTheStatus)
{
    ASSERT_TRUE(set(DispFileName, WriteScheme("sheet.sde", Sheet)));
    // Each canvas is the sheet times the shown percentage: step 1 gives 400 * 1.4 = 560 by 200 *
    // 1.4 = 280, step -8 gives 400 * 0.06 = 24 by 12. The steps below 0 are not exact inverses of
    // those above: -1 is 70 %, while 1 / 1.4 would be about 71 %.
    const struct
    {
        int step;
        QSize canvas;
        const char *zoom;
    } cases[] = {
        {0, {400, 200}, "100 %"}, {-8, {24, 12}, "6 %"},       {-1, {280, 140}, "70 %"},
        {1, {560, 280}, "140 %"}, {7, {4400, 2200}, "1100 %"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(set(DispScale, c.step));
        EXPECT_EQ(viewer.canvas()->size(), c.canvas);
        EXPECT_EQ(viewer.zoomText(), c.zoom);
        // Takes the first label found in the status bar as the zoom text, so putting another label
        // ahead of it breaks this check.
        EXPECT_EQ(viewer.statusBar()->findChildren<QLabel *>().at(0)->text(), c.zoom);
    }
    // The display text is the bare file name, although the property holds the full path.
    EXPECT_EQ(viewer.fileText(), "sheet.sde");
}

TEST_F(Viewer, FitToWindowShowsTheWholeSheet)
{
    ASSERT_TRUE(set(DispFileName, WriteScheme("sheet.sde", Sheet)));
    // Starts from 4400 by 2200, far larger than the 300 by 300 window, so the fit really has to
    // shrink the canvas.
    ASSERT_TRUE(set(DispScale, 7));
    ASSERT_TRUE(control().Invoke("FitToWindow", error)) << error.toStdString();
    // Read after the fit, because scroll bars that come or go change the viewport size.
    const QSize room = viewer.scrollArea()->viewport()->size();
    const QSize c = viewer.canvas()->size();
    EXPECT_LE(c.width(), room.width());
    EXPECT_LE(c.height(), room.height());
    EXPECT_GE(c.width(), room.width() - 4) << "the sheet is wider than high: it fills the width";
    EXPECT_TRUE(viewer.fitted());
    EXPECT_FALSE(control().Invoke("Print", error));
    EXPECT_TRUE(error.contains("Print"));
}

TEST_F(Viewer, RightClickRaisesEventNine)
{
    QList<int> events;
    // The handler keeps a reference to the local list, while the viewer belongs to the fixture and
    // outlives it; clearing the handler below also ends that reference.
    control().SetEventHandler([&](int id) { events << id; });
    ASSERT_TRUE(set(DispFileName, WriteScheme("sheet.sde", Sheet)));
    QTest::mouseClick(viewer.canvas(), Qt::RightButton, {}, QPoint(5, 5));
    // A right click on the area around the sheet counts like one on the sheet, and a left click
    // raises nothing, hence exactly two events.
    QTest::mouseClick(viewer.scrollArea()->viewport(), Qt::RightButton, {}, QPoint(1, 1));
    QTest::mouseClick(viewer.canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(events, QList<int>({EventRightClick, EventRightClick}));
    control().SetEventHandler({});
    QTest::mouseClick(viewer.canvas(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(events.size(), 2);
}

TEST_F(Viewer, ToolAndStatusBarsFollowTheirPropertiesAndZoom)
{
    ASSERT_TRUE(set(DispToolbarVisible, false));
    ASSERT_TRUE(set(DispStatusVisible, false));
    EXPECT_FALSE(viewer.toolBar()->isVisible());
    EXPECT_FALSE(viewer.statusBar()->isVisible());
    ASSERT_TRUE(set(DispToolbarVisible, true));
    ASSERT_TRUE(set(DispStatusVisible, true));
    EXPECT_TRUE(viewer.toolBar()->isVisible());
    EXPECT_TRUE(viewer.statusBar()->isVisible());
    // Tool bar: zoom out, zoom in, fit; the ends of the range disable a button.
    const QList<QAction *> actions = viewer.toolBar()->actions();
    ASSERT_EQ(actions.size(), 3);
    // The scale starts at 0: one step in gives 1, two steps out give -1.
    actions[1]->trigger();
    EXPECT_EQ(control().Property(DispScale), 1);
    actions[0]->trigger();
    actions[0]->trigger();
    EXPECT_EQ(control().Property(DispScale), -1);
    ASSERT_TRUE(set(DispScale, -8));
    EXPECT_FALSE(actions[0]->isEnabled());
    actions[2]->trigger();
    EXPECT_TRUE(viewer.fitted());
}

TEST_F(Viewer, AFileThatCannotBeShownLeavesAnEmptyView)
{
    // A good sheet comes first, so the empty view after the first bad file proves that the old
    // sheet was dropped.
    ASSERT_TRUE(set(DispFileName, WriteScheme("sheet.sde", Sheet)));
    // Three ways to fail: content that is no scheme, a scheme cut after 60 bytes, which ends
    // inside the rect tag, and a path with no file.
    const QString cases[] = {
        WriteScheme("foreign.sde", QByteArray::fromHex("d0cf11e0a1b11ae100000000")),
        WriteScheme("half.sde", Sheet.left(60)),
        QDir(qEnvironmentVariable("SCOPIX_TEST_WORK")).filePath("missing.sde"),
    };
    for (const QString &file : cases) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(set(DispFileName, file));
        EXPECT_TRUE(error.contains(file)) << error.toStdString();
        EXPECT_EQ(control().Property(DispFileName), QString());
        EXPECT_FALSE(viewer.canvas()->hasScheme());
        EXPECT_EQ(viewer.fileText(), QString());
    }
}

TEST(ViewerLibrary, MakesOnlyTheViewerClass)
{
    QLibrary lib(qEnvironmentVariable("SCHEMEVIEW_LIBRARY"));
    ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
    // resolve() returns an untyped function pointer, so the cast is only right while
    // CreateControlFunc matches the exported function's signature.
    auto create = reinterpret_cast<CreateControlFunc>(lib.resolve(CreateControlEntry));
    ASSERT_NE(create, nullptr);
    QString error;
    EXPECT_EQ(create("{00000000-0000-0000-0000-000000000000}", nullptr, &error), nullptr);
    EXPECT_TRUE(error.contains("не зарегистрирован")) << error.toStdString();
    // The created widget becomes a child of this one and is deleted with it, so the test deletes
    // nothing itself.
    QWidget parent;
    IViewerControl *c = create(ViewerClassID, &parent, &error);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Widget()->parentWidget(), &parent);
    EXPECT_EQ(c->Property(DispScale), 0);
}
