// The 3D primitive as the host drives it: modes, figure switching by value and
// status with a recording renderer, hints, resizing, the passport calls.

#include "fakehost.h"
#include "solidfigbase.h"
#include "solidfigservices.h"

#include "cursors.h"
#include "qtgtest.h"
#include "sxclasses.h"

#include <QDomDocument>
#include <QTest>

#include <gtest/gtest.h>

using namespace solidfig;

namespace {

// Records what was drawn: the figure's type, in its own colour.
class RecordingRenderer : public NullPrimitiveRenderer
{
public:
    // Nothing is really rendered: the call logs the figure type and hands back a plain blue image.
    // Pixel (0, Height - 1) gets KeyRed, so that corner differs from the body of the picture.
    bool render_primitive(int Width, int Height, const TFigureProps &Figure,
                          const TAdditionalOptions &, QImage &Picture, const QRect &) override
    {
        drawn.push_back(Figure.FigureType);
        Picture = QImage(Width, Height, QImage::Format_RGB32);
        Picture.fill(Qt::blue);
        Picture.setPixelColor(0, Height - 1, KeyRed);
        return false;
    }
    // std::exchange hands out the log and leaves it empty, so each expectation sees just the draws
    // since the previous take().
    std::vector<int> take() { return std::exchange(drawn, {}); }
    std::vector<int> drawn;
};

// Three figures told apart by type: 1 a pipe, 2 a sphere, 3 a cone.
struct Fixture
{
    // Declared before obj and so destroyed after it, since obj is given the address of this
    // renderer.
    RecordingRenderer renderer;
    TSolidFigBase obj;
    TPassp record{};

    explicit Fixture(std::uint8_t link)
    {
        obj.setRenderer(&renderer);
        obj.Options.PasspLink = link;
        obj.Figures[0].FigureType = tfTrube;
        obj.Figures[1].FigureType = tfSphere;
        obj.Figures[2].FigureType = tfCone;
        // The last argument is the passport number. It must not be 0 here, because number 0 puts
        // the object into the error state at its first value.
        record.Head = TPasspHead::make(0, PasspTypeDigit, 0, 7);
    }
    // Plays the host's part of the registration: the callback answers with the address of record,
    // and the object keeps that address. Later writes to record are therefore seen without polling
    // again.
    void poll()
    {
        obj.AddAllPasspsToGroups([this](const TPasspHead &, TPasGroup) { return &record; });
    }
    // The record is filled before PasspsChanged(), because the object reads the new state and
    // value through the pointer it got in poll(). The text returned by the callback is what
    // becomes the hint in an error state such as 41.
    void value(std::uint8_t state, bool v)
    {
        record.State = state;
        record.setDigitValue(v);
        obj.PasspsChanged(0, {}, [](const TPassp *) { return QStringLiteral("плохо"); });
    }
};

// Plain ints, so that they fit the std::vector<int> lists compared with the recorded types.
const int Pipe = tfTrube, Ball = tfSphere, Cone = tfCone;

} // namespace

// Pins what a fresh object holds before any mode, link or value is set; several later tests start
// from these values, such as state 254 and roNone.
TEST(SolidFigBase, CreatedHiddenWithItsDefaults)
{
    TSolidFigBase obj;
    EXPECT_TRUE(obj.isHidden());
    EXPECT_EQ(obj.size(), QSize(100, 100));
    EXPECT_EQ(obj.passpHead()->Head().PasspType, PasspTypeDigit);
    EXPECT_EQ(obj.lastRender(), roNone);
    EXPECT_EQ(obj.lastValue(), 1u);
    EXPECT_EQ(obj.lastState(), 254);
    EXPECT_FALSE(obj.hintShown());
    for (const TFigureProps &f : obj.Figures) {
        EXPECT_EQ(f.FigureType, tfBallon);
        EXPECT_TRUE(f.NewFigure);
        EXPECT_EQ(f.FPAmbient, 0x8080FFu);
    }
    EXPECT_EQ(obj.Options.LightDif, 0xF2F2FFu);
    EXPECT_EQ(obj.Options.CameraPosition, (Vector3{0, 0, 5}));
    // The interfaces of its table, nothing else.
    const QList<QUuid> answered = {IMOProperties::IID,  IMOXMLSaveRestore::IID, IMOMoving::IID,
                                   IMOChangePassp::IID, IMOPassp::IID,          IMOResize::IID,
                                   IMOAdjust::IID};
    // The comparison works both ways: an interface missing from the answers fails, and so does one
    // answered without being in the list.
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        void *p = nullptr;
        EXPECT_EQ(obj.QueryInterface(iid, &p) == sx::S_OK, answered.contains(iid));
    }
    TMOPropList list;
    obj.GetPublishedMOPropList(list);
    EXPECT_EQ(list.Count(), 14);
    EXPECT_EQ(list.GetItem(3).Caption, "Позиция по Х");
    EXPECT_EQ(list.GetItem(13).Name, "F1LightPositinZ");
    // indexOfProperty() gives -1 for a name the class does not declare, so a list entry and its Qt
    // property must be spelled alike.
    for (int i = 0; i < list.Count(); ++i)
        EXPECT_GE(obj.metaObject()->indexOfProperty(list.GetItem(i).Name.toUtf8()), 0);
    TMOPropList stored;
    obj.GetStoredMOPropList(stored);
    EXPECT_EQ(stored.Count(), 0);
}

// Separates two ways of showing something: a figure goes through the renderer and is logged, while
// the error picture of a link without a third figure is made by the object and leaves the log
// empty.
TEST(SolidFigBase, ModesShowTheirPictures)
{
    {
        Fixture f(plNone);
        f.obj.SetAdjustMode();
        EXPECT_FALSE(f.obj.isHidden());
        EXPECT_EQ(f.renderer.take(), std::vector<int>{Pipe});
        f.obj.SetAdjustMode();
        EXPECT_TRUE(f.renderer.take().empty()) << "figure 1 already shown";
        // Without a link, work mode keeps the figure 1 that adjust mode has drawn, so neither a
        // redraw nor the error state follows.
        f.obj.SetWorkMode();
        EXPECT_TRUE(f.renderer.take().empty());
        EXPECT_EQ(f.obj.lastRender(), roFigure1);
    }
    {
        // Linked: the error state until the first value; figure 3 for the E mode.
        Fixture f(plVisiableIn01E);
        f.obj.SetWorkMode();
        EXPECT_EQ(f.renderer.take(), std::vector<int>{Cone});
        EXPECT_EQ(f.obj.lastRender(), roError);
    }
    {
        Fixture f(plVisiableIn1);
        f.obj.SetWorkMode();
        EXPECT_TRUE(f.renderer.take().empty());
        EXPECT_EQ(f.obj.lastRender(), roError);
        // The error picture: red letters on a white, see-through ground.
        EXPECT_EQ(f.obj.picture().size(), QSize(100, 100));
        EXPECT_EQ(f.obj.picture().pixelColor(0, 99), QColor(Qt::white));
        EXPECT_EQ(f.obj.keyed().pixelColor(0, 99).alpha(), 0);
    }
    {
        // Unlinked error state: nothing drawn, but it counts as shown.
        Fixture f(plNone);
        f.obj.rendering_to_bmp(roError, f.obj.Options, false);
        EXPECT_EQ(f.obj.lastRender(), roError);
        EXPECT_TRUE(f.obj.picture().isNull());
        // A control without width draws nothing and keeps its state.
        f.obj.resize(0, 50);
        // Width 0 stops the call even though its last argument is true, so lastRender() still
        // tells of the error state set above.
        f.obj.rendering_to_bmp(roFigure1, f.obj.Options, true);
        EXPECT_EQ(f.obj.lastRender(), roError);
        EXPECT_TRUE(f.renderer.take().empty());
    }
}

// Runs each link mode through a sequence of values. The steps of one row share a fixture, so what
// a step should draw depends on the steps before it.
TEST(SolidFigBase, ValuesSwitchFigures)
{
    const struct
    {
        const char *what;
        std::uint8_t link;
        // state, value, then what is drawn and whether the control is visible
        struct Step
        {
            std::uint8_t state;
            bool value;
            // An empty list means that the renderer was not called: the figure was already drawn,
            // the object made its own error picture, or nothing changed.
            std::vector<int> drawn;
            bool visible;
        };
        std::vector<Step> steps;
    } cases[] = {
        {"shown in 1",
         plVisiableIn1,
         {{0, false, {Pipe}, false}, {0, true, {}, true}, {0, false, {}, false}}},
        {"shown in 0", plVisiableIn0, {{0, false, {Pipe}, true}, {0, true, {}, false}}},
        {"two figures",
         plVisiableIn01,
         {{0, false, {Pipe}, true},
          {0, true, {Ball}, true},
          {0, true, {}, true},
          {41, true, {}, true},
          {0, true, {Ball}, true}}},
        {"three figures",
         plVisiableIn01E,
         {{0, true, {Ball}, true}, {41, true, {Cone}, true}, {0, false, {Pipe}, true}}},
        {"no data before and after changes nothing",
         plVisiableIn01,
         {{40, false, {}, true}, {44, true, {}, true}}},
    };
    // In "shown in 1" the value false still draws the pipe but hides the control, so the following
    // true has only to show it. In "two figures" state 41 replaces the sphere by the error
    // picture, so the next good value has to draw the sphere again although the value is still
    // true.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.link);
        f.obj.SetWorkMode();
        // Entering work mode may already draw, as the cone does for plVisiableIn01E, and that must
        // not count for the first step.
        f.renderer.take();
        f.poll();
        int i = 0;
        for (const auto &s : c.steps) {
            SCOPED_TRACE(i++);
            f.value(s.state, s.value);
            EXPECT_EQ(f.renderer.take(), s.drawn);
            EXPECT_EQ(!f.obj.isHidden(), s.visible);
            // The state is remembered even by steps that change nothing on screen, such as 40
            // followed by 44.
            EXPECT_EQ(f.obj.lastState(), s.state);
        }
    }
}

TEST(SolidFigBase, HintsAndTheErrorState)
{
    Fixture f(plVisiableIn01);
    f.obj.SetWorkMode();
    f.poll();
    f.record.setTimestamp(133000000000000000ull);
    f.value(0, true);
    EXPECT_TRUE(f.obj.hintShown());
    // Only the ending is pinned; the text before it is left open.
    EXPECT_TRUE(f.obj.hintText().endsWith(" (True)")) << f.obj.hintText().toStdString();
    // The value stays true and just the state turns bad: the hint becomes the text from the
    // callback in value(), and the picture becomes the error state.
    f.value(41, true);
    EXPECT_EQ(f.obj.hintText(), "плохо");
    EXPECT_EQ(f.obj.lastRender(), roError);

    // A passport numbered 0 shows the error state at its first value.
    Fixture zero(plVisiableIn01);
    zero.record.Head.setPasspID(0);
    zero.obj.SetWorkMode();
    zero.poll();
    zero.renderer.take();
    zero.value(0, true);
    // With a number other than 0 this same value would draw the sphere. Here the log stays empty
    // because a two-figure link has no third figure to stand for the error.
    EXPECT_TRUE(zero.renderer.take().empty());
    EXPECT_EQ(zero.obj.lastRender(), roError);
}

TEST(SolidFigBase, PollingRegistration)
{
    Fixture f(plVisiableIn1);
    f.poll();
    // Registration alone keeps the record but takes no state from it: lastState() is still the
    // initial 254.
    EXPECT_EQ(f.obj.passpRecord(), &f.record);
    EXPECT_EQ(f.obj.lastState(), 254);
    // A refused registration leaves no old record behind.
    f.obj.AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) { return nullptr; });
    EXPECT_EQ(f.obj.passpRecord(), nullptr);
    EXPECT_EQ(f.obj.hintText(), "Паспорт не удалось добавить в группу опроса");
    EXPECT_TRUE(f.obj.hintShown());
    f.value(0, true); // nothing to act on
    EXPECT_TRUE(f.renderer.take().empty());

    Fixture unlinked(plNone);
    int asked = 0;
    // The counter shows that an object without a link never asks the host for a record.
    unlinked.obj.AddAllPasspsToGroups([&](const TPasspHead &, TPasGroup) {
        ++asked;
        return nullptr;
    });
    EXPECT_EQ(asked, 0);
}

// A head is three single bytes and a two-byte number, and a difference in any part counts: the
// third case differs from the current head in the group alone (9 against 1) and is still taken.
TEST(SolidFigBase, SetPasspComparesAllFiveBytes)
{
    Fixture f(plVisiableIn1);
    const TPasspHead current = TPasspHead::make(0, PasspTypeDigit, 1, 5);
    f.obj.passpHead()->SetHead(current);
    // The pointer leads to the object's own head, not to a copy.
    EXPECT_EQ(f.obj.GetPassp(), f.obj.passpHead()->HeadPtr());
    const struct
    {
        const char *what;
        TPasspHead head;
        std::uint8_t valueType;
        bool taken;
    } cases[] = {
        {"the same head", current, 2, false},
        {"another number", TPasspHead::make(0, 2, 1, 6), 2, true},
        {"another group only", TPasspHead::make(0, 2, 9, 5), 2, true},
        {"an analog value", TPasspHead::make(0, 2, 1, 8), 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Set again for each case, since an accepted head would otherwise be the starting point of
        // the next one.
        f.obj.passpHead()->SetHead(current);
        // Value type 1 is refused although the number differs (8 against 5), so the type decides
        // before the head does.
        EXPECT_EQ(f.obj.SetPassp(c.head, c.valueType), c.taken);
        EXPECT_EQ(f.obj.passpHead()->Head(), c.taken ? c.head : current);
    }
    Fixture unlinked(plNone);
    EXPECT_EQ(unlinked.obj.GetPassp(), nullptr);
    // Without a link even a different head with the accepted value type 2 is refused.
    EXPECT_FALSE(unlinked.obj.SetPassp(TPasspHead::make(0, 2, 0, 9), 2));
}

TEST(SolidFigBase, SizeAndScaleRedrawForced)
{
    Fixture f(plNone);
    f.obj.SetAdjustMode();
    f.renderer.take();
    // The height comes first: (50, 80) gives a control 80 wide and 50 high.
    f.obj.BaseSizeChanged(50, 80);
    EXPECT_EQ(f.obj.size(), QSize(80, 50));
    EXPECT_EQ(f.renderer.take(), std::vector<int>{Pipe});
    f.obj.BaseSizeChanged(50, 80);
    EXPECT_TRUE(f.renderer.take().empty()) << "same size";
    f.obj.ScaleChanged(1.5);
    EXPECT_EQ(f.renderer.take(), std::vector<int>{Pipe});
    EXPECT_EQ(f.obj.size(), QSize(80, 50)) << "the host sizes the control";
    f.obj.ScaleChanged(1.5);
    EXPECT_TRUE(f.renderer.take().empty());
    // The same base size as before is not skipped now, because the scale has changed: 80 * 1.5 =
    // 120 and 50 * 1.5 = 75.
    f.obj.BaseSizeChanged(50, 80);
    EXPECT_EQ(f.obj.size(), QSize(120, 75));
    EXPECT_EQ(f.obj.scaledWidth(), 120);
}

TEST(SolidFigBase, AfterRestoreShowsEditsOnceAModeIsSet)
{
    {
        // Loading: the error state, not forced.
        Fixture f(plNone);
        f.obj.AfterRestoreProperties(false);
        EXPECT_EQ(f.obj.lastRender(), roError);
        EXPECT_TRUE(f.renderer.take().empty());
    }
    {
        // After an edit in adjust mode the edited figure 1 is drawn again.
        Fixture f(plVisiableIn1);
        f.obj.SetAdjustMode();
        f.renderer.take();
        // Goes through the Qt property by name, as an editor would, and lands in the figure's own
        // array. The picture follows only with AfterRestoreProperties().
        f.obj.setProperty("F1ScaleX", 2.0f);
        EXPECT_FLOAT_EQ(f.obj.Figures[0].Scale[0], 2);
        EXPECT_TRUE(f.renderer.take().empty()) << "writing a property draws nothing";
        f.obj.AfterRestoreProperties(true);
        EXPECT_EQ(f.renderer.take(), std::vector<int>{Pipe});
        EXPECT_EQ(f.obj.lastRender(), roFigure1);
    }
    {
        Fixture f(plVisiableIn01);
        f.obj.SetWorkMode();
        f.poll();
        f.value(0, true);
        f.renderer.take();
        // The redraw keeps to the current value: the last one was true, so figure 2 is drawn and
        // not figure 1.
        f.obj.AfterRestoreProperties(true);
        EXPECT_EQ(f.renderer.take(), std::vector<int>{Ball});
    }
}

TEST(SolidFigBase, StoredFormThroughTheObject)
{
    // Registered before the object is read back, because the copy is expected to end up with this
    // shape. The list is shared by the program, so it is cleared at the end of the test.
    sx::SetScreenCursor(4, QCursor(Qt::PointingHandCursor));
    Fixture f(plVisiableIn01);
    f.obj.passpHead()->SetHead(TPasspHead::make(1, 2, 3, 4));
    f.obj.Figures[1].FigureType = tfCube;
    QDomDocument doc;
    QDomElement node = doc.createElement("ControlXML");
    f.obj.GetXMLControlData(node);
    // Each of the first three bytes is written as two hex digits and the number as four, each part
    // after its own $ sign.
    EXPECT_EQ(node.firstChildElement("PasspHead").text(), "$01$02$03$0004");

    TSolidFigBase copy;
    copy.SetXMLControlData(node);
    EXPECT_EQ(copy.Options.PasspLink, plVisiableIn01);
    EXPECT_EQ(copy.passpHead()->Head(), TPasspHead::make(1, 2, 3, 4));
    EXPECT_EQ(copy.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(copy.Figures[1].FigureType, tfCube);
    EXPECT_TRUE(copy.Figures[2].NewFigure) << "not stored with two figures";
    EXPECT_EQ(copy.lastRender(), roNone) << "reading draws nothing";

    // Replaces the text inside the element and leaves the rest intact, so the exception comes from
    // the head alone.
    node.firstChildElement("PasspHead").firstChild().setNodeValue("junk");
    EXPECT_THROW(copy.SetXMLControlData(node), std::exception);
    sx::ClearScreenCursors();
}

TEST(SolidFigBase, RightClickShowsThePassportOfALinkedObject)
{
    FakeHost host;
    // The object reaches the host through the shared HostServices(), so the fake has to be in
    // place before the clicks.
    HostServices().SXPasspSel = &host;
    Fixture f(plNone);
    f.obj.passpHead()->SetHead(TPasspHead::make(0, 2, 0, 12));
    f.obj.show();
    QTest::mouseClick(&f.obj, Qt::RightButton);
    EXPECT_TRUE(host.infoShown.isEmpty()) << "unlinked";
    f.obj.Options.PasspLink = plVisiableIn1;
    QTest::mouseClick(&f.obj, Qt::LeftButton);
    EXPECT_TRUE(host.infoShown.isEmpty()) << "left button";
    // The same click as the first one; only PasspLink has changed in between, which shows that the
    // link decides.
    QTest::mouseClick(&f.obj, Qt::RightButton);
    ASSERT_EQ(host.infoShown.size(), 1);
    EXPECT_EQ(host.infoShown[0].passpID(), 12);
    ReleaseHostServices();
}
