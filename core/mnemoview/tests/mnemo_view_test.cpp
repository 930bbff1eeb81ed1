/*
 * Checks how a mnemo is scaled, painted, printed, scrolled and panned. Plain functions for the
 * scale, the tile positions and the background image are tested on their own with small numbers,
 * and a real TMnemo is tested inside a scroll area. The widget tests share a fixture: SetUp makes
 * a new World, InBox writes a mnemo file and shows the mnemo, and TearDown takes it apart in a
 * fixed order. Whatever must be seen while the mnemo loads (options, picture files, object
 * behaviours) has to be set before InBox runs. Results are read back from pixels, geometry, scroll
 * bars, the recording shell and the call log.
 */
#include "mnemofixture.h"
#include "viewrules.h"

#include "messages.h"
#include "settings.h"

#include "qtgtest.h"

#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace scopix;

using namespace mtest;

namespace {

const QUuid MnemoID = sx::Guid("{0A1B2C3D-2222-4222-8333-444455556666}");

// One row of the scale table. A wanted scale of 0 asks for the best fit, which is the smaller of
// the two box to mnemo ratios: 800 x 600 in 1000 x 800 gives min(1.25, 1.33) = 1.25. The name
// becomes the test's name, so it must be unique and hold only letters, digits or underscores.
struct ZoomCase
{
    const char *name;
    QSize mnemo, box;
    double wanted;
    bool noUpperLimit, popUp;
    double expected;
};

class ZoomRule : public ::testing::TestWithParam<ZoomCase>
{
};

TEST_P(ZoomRule, GivesTheScale)
{
    const ZoomCase &c = GetParam();
    TZoomRequest r;
    r.Scale = c.wanted;
    r.NoUpperLimit = c.noUpperLimit;
    r.Mnemo = c.mnemo;
    r.Box = c.box;
    r.PopUp = c.popUp;
    // The same limit serves every row: a wanted 5 comes out as 2.5 unless noUpperLimit is set. A
    // fit is not held to it, as 200 x 150 in 1000 x 800 still gives 5.
    r.MaxScale = 2.5;
    EXPECT_DOUBLE_EQ(ZoomScale(r), c.expected);
}

// The rows cover the order of the limits. Zooming out stops at the fit, or at 1 when the mnemo is
// smaller than the box: 2000 x 1500 fits at 0.5, so 0.3 becomes 0.5 while 0.6 stays. A pop-up goes
// to 1 in both its rows. The floor of 0.01 holds last, for a tiny fit (1000 / 800000 = 0.00125)
// and for an empty box, so the scale is never 0 there.
INSTANTIATE_TEST_SUITE_P(
    Table, ZoomRule,
    ::testing::Values(
        ZoomCase{"SmallMnemoNotShrunk", {800, 600}, {1000, 800}, 0.5, false, false, 1},
        ZoomCase{"SmallMnemoFitIgnoresMax", {800, 600}, {1000, 800}, 0, false, false, 1.25},
        ZoomCase{"FitAboveMaxIsNotCapped", {200, 150}, {1000, 800}, 0, false, false, 5},
        ZoomCase{"PopUpFitIsOne", {800, 600}, {1000, 800}, 0, false, true, 1},
        ZoomCase{"LargeMnemoStopsAtFit", {2000, 1500}, {1000, 800}, 0.3, false, false, 0.5},
        ZoomCase{"LargeMnemoBetween", {2000, 1500}, {1000, 800}, 0.6, false, false, 0.6},
        ZoomCase{"LargePopUpZoomOutIsOne", {2000, 1500}, {1000, 800}, 0.3, false, true, 1},
        ZoomCase{"CappedAtMax", {800, 600}, {1000, 800}, 5, false, false, 2.5},
        ZoomCase{"NoUpperLimit", {800, 600}, {1000, 800}, 5, true, false, 5},
        ZoomCase{"FloorAtOnePercent", {800000, 600000}, {1000, 800}, 0.001, false, false, 0.01},
        ZoomCase{"FitIntoEmptyBoxNotZero", {800, 600}, {0, 0}, 0, false, false, 0.01}),
    [](const ::testing::TestParamInfo<ZoomCase> &i) { return std::string(i.param.name); });

// Tiles of 100 x 80 on 800 x 600 need 8 columns and 7.5 rows, rounded up to 8, which makes 64. The
// last row starts at 560 and would reach 640, so it is cut at 600. A tile with no width must give
// an empty list, since stepping by 0 would never reach the edge.
TEST(ViewRules, TilingCoversTheMnemoWithTheLastRowCut)
{
    const QList<QPoint> pos = TilePositions({800, 600}, {100, 80});
    EXPECT_EQ(pos.size(), 64);
    EXPECT_EQ(pos.last(), QPoint(700, 560));
    EXPECT_TRUE(TilePositions({800, 600}, {0, 80}).isEmpty()); // no endless loop
}

TEST(ViewRules, TiledPixels)
{
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    // One green corner marks where each copy of the tile begins. On 10 x 6 the 4 x 4 picture
    // starts at x = 0, 4, 8 and y = 0, 4, so green at those points proves the step, and red at (9,
    // 5) proves that cut tiles are still drawn.
    pic.setPixel(0, 0, qRgb(0, 255, 0));
    const QImage tiled = TileBackground({10, 6}, Qt::blue, pic);
    ASSERT_EQ(tiled.size(), QSize(10, 6));
    for (const QPoint p : {QPoint(0, 0), QPoint(4, 0), QPoint(8, 0), QPoint(0, 4), QPoint(8, 4)})
        EXPECT_EQ(tiled.pixel(p), qRgb(0, 255, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(tiled.pixel(9, 5), qRgb(255, 0, 0));
    EXPECT_EQ(tiled.pixel(1, 1), qRgb(255, 0, 0));
}

// A 4 x 4 picture on 10 x 10 leaves a margin of (10 - 4) / 2 = 3, so it covers 3 to 6 on both
// axes. At scale 2 the image is 20 x 20 and the picture covers 6 to 13. The four pixels checked
// lie just outside and just inside two opposite corners, which catches an offset of a single
// pixel.
TEST(ViewRules, CentredPictureFollowsTheScale)
{
    QImage pic(4, 4, QImage::Format_RGB32);
    pic.fill(Qt::red);
    TBackgroundLook look;
    look.Mnemo = {10, 10};
    look.Color = Qt::blue;
    look.Picture = pic;
    for (const double scale : {1.0, 2.0}) {
        look.Scale = scale;
        const QImage img = RenderBackgroundImage(look);
        const int s = int(scale);
        ASSERT_EQ(img.size(), QSize(10 * s, 10 * s));
        EXPECT_EQ(img.pixel(3 * s - 1, 3 * s - 1), qRgb(0, 0, 255));
        EXPECT_EQ(img.pixel(3 * s, 3 * s), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(7 * s - 1, 7 * s - 1), qRgb(255, 0, 0));
        EXPECT_EQ(img.pixel(7 * s, 7 * s), qRgb(0, 0, 255));
    }
}

TEST(ViewRules, GridInvertsPixelsAtScreenStepsAndSurvivesBadSteps)
{
    TBackgroundLook look;
    look.Mnemo = {9, 9};
    // The image is 18 x 18 at this scale, but the grid steps stay 4 and 6 pixels. A grid that grew
    // with the zoom would step by 8 and 12 and leave (4, 6) in the plain colour.
    look.Scale = 2; // the grid does not follow the zoom
    look.Color = QColor(0x10, 0x20, 0x30);
    look.Grid = true;
    look.GridX = 4;
    look.GridY = 6;
    const QImage img = RenderBackgroundImage(look);
    // Each channel is 255 minus the background's: 0x10 gives 0xEF, 0x20 gives 0xDF and 0x30 gives
    // 0xCF. A pixel is inverted only where both coordinates fall on a step, so (4, 3) keeps its
    // colour although its x does.
    const QRgb inverted = qRgb(0xEF, 0xDF, 0xCF);
    EXPECT_EQ(img.pixel(0, 0), inverted);
    EXPECT_EQ(img.pixel(16, 12), inverted);
    EXPECT_EQ(img.pixel(4, 6), inverted);
    EXPECT_EQ(img.pixel(1, 0), qRgb(0x10, 0x20, 0x30));
    EXPECT_EQ(img.pixel(4, 3), qRgb(0x10, 0x20, 0x30));
    // A step of zero or less must neither hang nor divide by zero. It acts as a step of 1, so even
    // (5, 7), which is on no special position, is inverted.
    for (const int bad : {0, -3}) {
        look.GridX = bad;
        look.GridY = bad;
        const QImage every = RenderBackgroundImage(look);
        EXPECT_EQ(every.pixel(5, 7), inverted);
    }
}

// Fixture for a mnemo shown in a scroll area. The mnemo belongs to the unique_ptr here, but
// setWidget also makes it a child that the area would delete, so the two must be parted before
// either is destroyed.
class MnemoView : public ::testing::Test
{
protected:
    void SetUp() override { world = FreshWorld(); }
    void TearDown() override
    {
        // Taking the widget out first leaves the mnemo with one owner. The world goes last because
        // the mnemo works with the shell, factory and polling groups that live inside it. A test
        // that never called InBox has no box, hence the check.
        if (box)
            box->takeWidget();
        mnemo.reset();
        box.reset();
        world.reset();
    }

    // The current mnemo in a scroll box of the given outer size.
    TMnemo &InBox(QSize mnemoSize, QSize boxSize, const QString &extra = QString())
    {
        // The file has to exist before the mnemo is shown, and the shell must know the box and the
        // current mnemo by then, because showing works out scale and scrolling through them. The
        // frame is removed so that the viewport is as large as the box while no scroll bar is
        // visible.
        world->WriteMnemo(MnemoID, objects, mnemoSize.width(), mnemoSize.height(), extra);
        box = std::make_unique<QScrollArea>();
        box->setFrameShape(QFrame::NoFrame);
        box->resize(boxSize);
        world->shell.box = box.get();
        mnemo = world->MakeMnemo(MnemoID);
        world->shell.current = mnemo.get();
        box->setWidget(mnemo.get());
        box->show();
        // EXPECT is used because ASSERT cannot return from a function with a result. The events
        // run afterwards let layout, scroll bar ranges and the first paint settle before the test
        // reads them.
        EXPECT_TRUE(mnemo->ShowMnemo());
        QCoreApplication::processEvents();
        return *mnemo;
    }

    std::unique_ptr<World> world;
    std::unique_ptr<QScrollArea> box;
    std::unique_ptr<TMnemo> mnemo;
    // The default objects, loaded in this order. On the 100 x 50 and 100 x 60 mnemos of some tests
    // A starts at x = 100, just outside the panel, and B covers only the 5 x 5 corner, so the
    // pixels checked there are background.
    std::vector<StoredObject> objects{{QStringLiteral("A"), 100, 50, 20, 10},
                                      {QStringLiteral("B"), 0, 0, 5, 5}};
};

// What the panel shows at a point, objects and background.
QRgb Shown(TMnemo &m, QPoint at)
{
    return m.grab().toImage().pixel(at);
}

TEST_F(MnemoView, FitRescalesPanelAndObjectsAndLabels)
{
    TMnemo &m = InBox({800, 600}, {1000, 800});
    EXPECT_DOUBLE_EQ(m.Scale(), 1);
    EXPECT_EQ(m.size(), QSize(800, 600));
    // A scale of 0 asks for the fit: min(1000 / 800, 800 / 600) = 1.25. The panel grows to 1000 x
    // 750, and (990, 740) is a point that exists only after the panel has really been resized.
    m.ZoomAt(10, 10, false, 0);
    EXPECT_DOUBLE_EQ(m.Scale(), 1.25);
    EXPECT_EQ(world->shell.scaleLabels.last(), QStringLiteral("125%"));
    EXPECT_EQ(world->shell.infos.last(), QStringLiteral("125%"));
    EXPECT_EQ(m.size(), QSize(1000, 750));
    EXPECT_EQ(m.grab().size(), QSize(1000, 750));
    EXPECT_EQ(Shown(m, {990, 740}), qRgb(0, 0, 0));
    EXPECT_TRUE(m.BackBuffer().isNull()); // a plain colour needs no buffer
    EXPECT_EQ(m.Object(0)->Control()->geometry(), QRect(125, 62, 25, 12)); // 62.5 to even
    EXPECT_FALSE(m.PaintingSuspended());
    EXPECT_FALSE(m.isHidden());

    m.ZoomAt(10, 10, false, 0.5); // fits at 1: not made smaller
    EXPECT_DOUBLE_EQ(m.Scale(), 1);
    EXPECT_EQ(m.Object(0)->Control()->geometry(), QRect(100, 50, 20, 10));
}

TEST_F(MnemoView, ZoomKeepsThePointUnderTheCursorInTheMiddle)
{
    TMnemo &m = InBox({2000, 1500}, {1000, 800});
    // The view starts at the left edge with scale 1, so the point (400, 300) moves to (800, 600)
    // at scale 2. Centring it puts the bars at 800 and 600 less half the viewport. The viewport is
    // measured, not taken as 1000 x 800, because visible scroll bars can make it smaller.
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    m.ZoomAt(400, 300, false, 2);
    EXPECT_DOUBLE_EQ(m.Scale(), 2);
    const QSize client = box->viewport()->size();
    EXPECT_EQ(box->horizontalScrollBar()->value(), 800 - client.width() / 2);
    EXPECT_EQ(box->verticalScrollBar()->value(), 600 - client.height() / 2);
}

TEST_F(MnemoView, ShowingAgainRestoresStoredScrollPosition)
{
    // SetUp has already restored the default settings, so this must come after it, and the next
    // test's SetUp undoes it.
    scopix::Settings().StoreMnemoScalePos = true;
    TMnemo &m = InBox({2000, 1500}, {1000, 800});
    m.ZoomAt(0, 0, false, 2);
    box->horizontalScrollBar()->setValue(300);
    box->verticalScrollBar()->setValue(200);
    m.HideMnemo();
    const QDomElement e = world->shell.MnemosSettingsNode().firstChildElement(
        QStringLiteral("GUID_") + sx::GuidToPlainString(MnemoID));
    EXPECT_EQ(mnxml::ChildText(e, QStringLiteral("X")), QStringLiteral("300"));
    EXPECT_EQ(mnxml::ChildText(e, QStringLiteral("Y")), QStringLiteral("200"));

    // Both bars are moved away first, so that 300 and 200 can come back only from the stored
    // values and not from a position the box simply kept.
    box->horizontalScrollBar()->setValue(0);
    box->verticalScrollBar()->setValue(0);
    ASSERT_TRUE(m.ShowMnemo());
    EXPECT_EQ(world->factory.loads, 2); // two objects, loaded once
    EXPECT_DOUBLE_EQ(m.Scale(), 2);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 300);
    EXPECT_EQ(box->verticalScrollBar()->value(), 200);
}

TEST_F(MnemoView, BestFitOptionFitsOnShowAndStoresNoZoom)
{
    scopix::Settings().StoreMnemoScalePos = true;
    // Showing the mnemo applies this option, so it is set before InBox. The scale is then 1.25
    // without any zoom call, and hiding leaves the settings node with no child, even though
    // storing is switched on.
    world->shell.options.DefaultBestFit = true;
    TMnemo &m = InBox({800, 600}, {1000, 800});
    EXPECT_DOUBLE_EQ(m.Scale(), 1.25);
    EXPECT_EQ(m.size(), QSize(1000, 750));
    m.HideMnemo();
    EXPECT_TRUE(world->shell.MnemosSettingsNode().firstChildElement().isNull());
}

TEST_F(MnemoView, GrabbedMnemoShowsPictureCentredAndGridInAdjustMode)
{
    QImage pic(40, 20, QImage::Format_RGB32);
    pic.fill(Qt::red);
    ASSERT_TRUE(pic.save(world->project + QStringLiteral("/Scopix/Backgrounds/bk.png")));
    scopix::Settings().GridSizeX = 10;
    scopix::Settings().GridSizeY = 10;
    world->shell.adjust = true;
    // BkColor 0 is black; the picture 40 x 20 on 100 x 60 lies at (30, 20).
    TMnemo &m = InBox({100, 60}, {300, 300}, QStringLiteral("<BkFileName>bk.png</BkFileName>"));
    // A fixed format makes the pixels comparable with qRgb. The picture covers x 30 to 69 and y 20
    // to 39, and grid points lie at multiples of 10. At (30, 20) red is inverted to cyan, while
    // (50, 50) is below the picture, where black turns white. The neighbours one pixel off the
    // grid keep their colours.
    const QImage shot = m.grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), QSize(100, 60));
    EXPECT_EQ(shot.pixel(31, 21), qRgb(255, 0, 0));
    EXPECT_EQ(shot.pixel(29, 21), qRgb(0, 0, 0));
    EXPECT_EQ(shot.pixel(30, 20), qRgb(0, 255, 255)); // grid point on the picture
    EXPECT_EQ(shot.pixel(50, 50), qRgb(255, 255, 255));
    EXPECT_EQ(shot.pixel(51, 50), qRgb(0, 0, 0));
}

TEST_F(MnemoView, TiledBackgroundThroughTheMnemo)
{
    QImage pic(30, 20, QImage::Format_RGB32);
    pic.fill(Qt::red);
    pic.setPixel(0, 0, qRgb(0, 255, 0));
    ASSERT_TRUE(pic.save(world->project + QStringLiteral("/Scopix/Backgrounds/tile.png")));
    TMnemo &m = InBox({100, 50}, {300, 300},
                      QStringLiteral("<BkFileName>tile.png</BkFileName><TileBk>true</TileBk>"));
    // The picture the mnemo keeps is already tiled to its own size. Tiles of 30 x 20 start at x =
    // 0, 30, 60, 90 and y = 0, 20, 40, so (90, 40) is the green corner of the last one, cut to 10
    // x 10.
    EXPECT_EQ(m.BackgroundPicture().size(), QSize(100, 50));
    const QImage &buf = m.BackBuffer();
    EXPECT_EQ(buf.pixel(90, 40), qRgb(0, 255, 0));
    EXPECT_EQ(buf.pixel(99, 49), qRgb(255, 0, 0));
}

TEST_F(MnemoView, MissingPictureIsReportedAndTheMnemoStillShows)
{
    TMnemo &m = InBox({100, 50}, {300, 300}, QStringLiteral("<BkFileName>none.png</BkFileName>"));
    EXPECT_FALSE(m.isHidden());
    const auto boxes = scopix::MessageScript::records();
    // The record list was cleared when the world was made, so exactly one message must come from
    // this load. Only its beginning is compared; the text after the bracket is left open.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(
        boxes[0].text.startsWith(QStringLiteral("Ошибка при загрузке фонового изображения (")));
}

TEST_F(MnemoView, PrintSwapsToWhiteAndBackEvenWhenAnObjectFails)
{
    world->shell.options.ChangeBkColorToPrint = true;
    // A is loaded before B, so A has had its BeforePrint when B throws. That shows whether the
    // clean-up reaches the objects already prepared. The background must also be black again, both
    // in the header and on the panel.
    world->factory.behaviours[QStringLiteral("B")].throwInBeforePrint = true;
    TMnemo &m = InBox({100, 50}, {300, 300});
    ASSERT_EQ(m.Header().BkColor, 0);

    QImage target;
    EXPECT_THROW(m.PaintToBitmap(target), std::runtime_error);
    EXPECT_EQ(m.Header().BkColor, 0);
    EXPECT_EQ(Shown(m, {60, 40}), qRgb(0, 0, 0));
    // The one that got BeforePrint also gets AfterPrint.
    EXPECT_NE(std::find(world->log.begin(), world->log.end(), QStringLiteral("A:AfterPrint")),
              world->log.end());

    // The behaviour was copied into the control when it was made, so the control's own copy has to
    // be changed; the factory's map would affect only later loads.
    world->factory.made[1]->Gauge()->b.throwInBeforePrint = false;
    m.PaintToBitmap(target);
    ASSERT_EQ(target.size(), QSize(100, 50));
    EXPECT_EQ(target.pixel(60, 40), qRgb(255, 255, 255));
    EXPECT_EQ(Shown(m, {60, 40}), qRgb(0, 0, 0));

    // No reload happens here: the option has to be looked up at each print, so the next bitmap
    // keeps the mnemo's black.
    world->shell.options.ChangeBkColorToPrint = false;
    m.PaintToBitmap(target);
    EXPECT_EQ(target.pixel(60, 40), qRgb(0, 0, 0));
}

TEST(BackgroundBuffer, OnlyForAPictureOrTheGrid)
{
    // The pixels are never set, because only whether the picture is null decides the case.
    QImage picture(4, 4, QImage::Format_RGB32);
    struct Case
    {
        bool picture, grid, buffer;
    };
    for (const Case c : {Case{false, false, false}, Case{true, false, true},
                         Case{false, true, true}, Case{true, true, true}}) {
        TBackgroundLook look;
        look.Picture = c.picture ? picture : QImage();
        look.Grid = c.grid;
        EXPECT_EQ(BackgroundNeedsBuffer(look), c.buffer) << c.picture << c.grid;
    }
}

// Only what the box shows repaints; every object still gets its values.
TEST_F(MnemoView, OffScreenObjectGetsValuesAndPaintsOnlyInView)
{
    objects = {{QStringLiteral("On"), 10, 10, 20, 10}, {QStringLiteral("Off"), 1500, 1200, 20, 10}};
    // Each object asks for the same parameter in polling group 0. This is done before InBox
    // because a control takes a copy of its behaviour when it is loaded.
    for (const StoredObject &o : objects)
        world->factory.behaviours[o.name].passps.push_back({World::Analog(1, 1), 0});
    TMnemo &m = InBox({2000, 1500}, {300, 300});
    TestGauge *on = world->factory.made[0]->Gauge();
    TestGauge *off = world->factory.made[1]->Gauge();
    // One round of new data. The log is emptied first, so that the counts below belong to this
    // round alone. Events are run several times because a paint request is posted, and handling
    // one event can post another.
    const auto tick = [&] {
        world->log.clear();
        m.SetNewData(false);
        m.RefreshTick();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    };
    const auto changed = [&](const char *tag) {
        return std::count(world->log.begin(), world->log.end(),
                          QString::fromLatin1(tag) + QStringLiteral(":Changed(0)"));
    };
    EXPECT_EQ(off->paints, 0);
    int onPaints = on->paints;
    tick();
    EXPECT_EQ(changed("On"), 1);
    EXPECT_EQ(changed("Off"), 1);
    EXPECT_GT(on->paints, onPaints);
    EXPECT_EQ(off->paints, 0);
    EXPECT_FALSE(off->updatesEnabled()); // its update() never reaches the paint walk

    // Printing takes the whole panel, then the hold is back.
    QImage target;
    // The hold on off-screen objects has to be lifted for the print, or Off would be absent from
    // the bitmap. Pending events are drained before the next count is taken, so that a late paint
    // is not blamed on the tick.
    m.PaintToBitmap(target);
    EXPECT_GT(off->paints, 0);
    QCoreApplication::processEvents();
    int offPaints = off->paints;
    tick();
    EXPECT_EQ(off->paints, offPaints);

    // Scrolled into view it paints, and the one scrolled away stops.
    box->horizontalScrollBar()->setValue(1400);
    // The view now starts at (1400, 1100) and is at most 300 wide and high, so it holds Off at
    // (1500, 1200), while On at (10, 10) is outside. On must still get its Changed call, just no
    // paint.
    box->verticalScrollBar()->setValue(1100);
    QCoreApplication::processEvents();
    EXPECT_GT(off->paints, offPaints);
    EXPECT_FALSE(on->updatesEnabled());
    onPaints = on->paints;
    offPaints = off->paints;
    tick();
    EXPECT_EQ(changed("On"), 1);
    EXPECT_EQ(on->paints, onPaints);
    EXPECT_GT(off->paints, offPaints);

    // A zoom that fits the mnemo shows both again.
    m.ZoomAt(0, 0, false, 0);
    QCoreApplication::processEvents();
    onPaints = on->paints;
    offPaints = off->paints;
    tick();
    EXPECT_GT(on->paints, onPaints);
    EXPECT_GT(off->paints, offPaints);
}

TEST_F(MnemoView, AdjustModePaintsEveryObject)
{
    objects = {{QStringLiteral("Off"), 1500, 1200, 20, 10}};
    // The shell is in adjust mode before the mnemo is shown, so the object far outside the 300 x
    // 300 box must have its updates on from the start. Switching the mode off brings the hold back
    // without any scrolling, and switching it on lifts it again.
    world->shell.adjust = true;
    TMnemo &m = InBox({2000, 1500}, {300, 300});
    EXPECT_TRUE(m.Object(0)->Control()->updatesEnabled());
    ASSERT_TRUE(m.SetAdjustMode(false));
    EXPECT_FALSE(m.Object(0)->Control()->updatesEnabled());
    ASSERT_TRUE(m.SetAdjustMode(true));
    EXPECT_TRUE(m.Object(0)->Control()->updatesEnabled());
}

TEST_F(MnemoView, PanningMovesScrollBarsOnlyWhenThereAreAny)
{
    TMnemo &small = InBox({100, 50}, {300, 300});
    QTest::mousePress(&small, Qt::LeftButton, {}, QPoint(50, 25));
    QTest::mouseMove(&small, QPoint(40, 20));
    QTest::mouseRelease(&small, Qt::LeftButton, {}, QPoint(40, 20));
    EXPECT_EQ(box->horizontalScrollBar()->value(), 0);
    // The override cursor belongs to the whole application. A press that cannot pan must not leave
    // one behind.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Same order as in TearDown. If InBox replaced the box while the mnemo was still in it, the
    // old area would delete the mnemo and the unique_ptr would then delete it a second time.
    box->takeWidget();
    mnemo.reset();
    box.reset();
    TMnemo &big = InBox({2000, 1500}, {400, 300});
    ASSERT_TRUE(box->horizontalScrollBar()->isVisible());
    box->horizontalScrollBar()->setValue(100);
    box->verticalScrollBar()->setValue(100);
    // The events are built by hand so that they carry matching local and global positions and the
    // held button. The mouse goes from (150, 150) to (140, 130), 10 left and 20 up, and the bars
    // move the other way, from 100 to 110 and 120. The cursor is set by the press and must be gone
    // after the release.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(150, 150),
                      big.mapToGlobal(QPointF(150, 150)), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(&big, &press);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(140, 130), big.mapToGlobal(QPointF(140, 130)),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&big, &move);
    EXPECT_EQ(box->horizontalScrollBar()->value(), 110);
    EXPECT_EQ(box->verticalScrollBar()->value(), 120);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(140, 130),
                        big.mapToGlobal(QPointF(140, 130)), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(&big, &release);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace

TEST_F(MnemoView, ZoomHidesTheDesignPanelInAdjustModeOnly)
{
    TMnemo &m = InBox({800, 600}, {1000, 800});
    m.ZoomAt(10, 10, false, 0);
    EXPECT_TRUE(world->shell.designPanel.isEmpty());
    // Only the shell's flag changes; SetAdjustMode is not called. The zoom from 1.25 back to 1
    // must then hide the panel and show it again, in that order, whereas the first zoom left the
    // list empty.
    world->shell.adjust = true;
    m.ZoomAt(10, 10, false, 1);
    EXPECT_EQ(world->shell.designPanel, (QList<bool>{false, true}));
}
