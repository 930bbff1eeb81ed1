// The multiphase histogram object: properties, records, hints, drawing and
// alarm display, driven the way the mnemo drives it.

#include "fakehost.h"
#include "phasehist.h"
#include "phasehistservices.h"
#include "sxclasses.h"

#include "qtgtest.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace phasehist;

namespace {

// Green, yellow, red and white are the default colours of the four segments, and grey is the
// default background. Magenta is used by none of them; it fills the canvas, so a magenta pixel is
// one the control did not paint.
const QColor Magenta(255, 0, 255);
const QColor Green(0, 128, 0);
const QColor Yellow(255, 255, 0);
const QColor Red(255, 0, 0);
const QColor White(255, 255, 255);
const QColor Grey(128, 128, 128);
const QColor Black(0, 0, 0);

TPasspHead Head(int n)
{
    return TPasspHead::make(0, PasspTypeAnalog, 2, static_cast<std::uint16_t>(n));
}

// Records as a mnemo keeps them: one per head, made on first registration.
struct Records
{
    // Records are held by pointer, so their addresses stay valid when the list grows; the
    // histogram keeps the pointers it was given at registration.
    std::vector<std::unique_ptr<TPassp>> list;
    QList<TPasspHead> asked;
    QList<TPasGroup> groups;
    // Heads whose registration is refused.
    QList<int> refused;

    TAddPasspFunc addProc()
    {
        // The returned function refers to this object, so the Records must outlive it. Calls are
        // logged before the refusal check, and a refused head therefore still appears in asked.
        return [this](const TPasspHead &h, TPasGroup g) -> TPassp * {
            asked << h;
            groups << g;
            if (refused.contains(h.passpID()))
                return nullptr;
            // A head registered before gets its existing record, so two registrations of one
            // passport share the same data.
            for (auto &r : list)
                if (r->Head == h)
                    return r.get();
            auto r = std::make_unique<TPassp>(TPassp{});
            r->Head = h;
            r->State = PasspStateNoConnection; // the polling group took it
            list.push_back(std::move(r));
            return list.back().get();
        };
    }
    TPassp *find(int n)
    {
        for (auto &r : list)
            if (r->Head.passpID() == n)
                return r.get();
        return nullptr;
    }
    // Writes a value into an already registered record, as polling would. The histogram notices
    // nothing until poll() is called.
    void set(int n, float value, std::uint8_t state = PasspStateNormal)
    {
        TPassp *r = find(n);
        ASSERT_NE(r, nullptr);
        r->State = state;
        r->ValueKind = 1;
        r->setAnalogValue(value);
    }
};

class PhaseHistTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The one-pixel frame takes rows 0 and 101 and leaves 100 rows for the bar. At the default
        // full scale of 500, one row stands for 5 units, which keeps the expected rows whole
        // numbers.
        hist.resize(20, 102);
        for (int i = 0; i < MaxPassps; ++i)
            hist.passpHeadObj(i)->SetHead(Head(i + 1));
    }
    // Run mode as the mnemo enters it: register, then the mode switch.
    void run()
    {
        hist.AddAllPasspsToGroups(records.addProc());
        hist.SetWorkMode();
    }
    // Tells the histogram that data changed, upon which it rereads its own records; no list of
    // passports is needed.
    void poll() { hist.PasspsChanged(0, nullptr, nullptr); }
    QImage image()
    {
        QImage img(hist.size(), QImage::Format_ARGB32);
        img.fill(Magenta);
        // The empty flags switch off the window background that render draws by default, so the
        // pixels a transparent control leaves alone stay magenta.
        hist.render(&img, QPoint(), QRegion(), QWidget::RenderFlags());
        return img;
    }
    // Colour of the middle column at row y.
    QColor at(const QImage &img, int y) { return img.pixelColor(img.width() / 2, y); }
    // The rows of the middle column, top to bottom, as runs of colour.
    static bool rowsAre(const QImage &img, int from, int to, const QColor &c)
    {
        // Both ends are included. An empty range, with from greater than to, would pass.
        for (int y = from; y <= to; ++y)
            if (img.pixelColor(img.width() / 2, y) != c)
                return false;
        return true;
    }

    TPhaseHist hist;
    Records records;
};

} // namespace

// Values are set by property name, the way a loader does it. The count is clamped to 1..4, so -3
// gives 1 and 7 gives 4. A full scale of zero or less falls back to 500, since values are divided
// by it, while a tiny positive one such as 0.001 is kept.
TEST(PhaseHistProperties, SettersKeepValuesInRange)
{
    TPhaseHist h;
    const struct
    {
        int set, got;
    } quans[] = {{0, 1}, {-3, 1}, {1, 1}, {3, 3}, {4, 4}, {7, 4}};
    for (const auto &c : quans) {
        h.setProperty("PasspQuan", c.set);
        EXPECT_EQ(h.passpQuan(), c.got) << c.set;
    }
    const struct
    {
        double set, got;
    } maxes[] = {{0, 500.0}, {-1, 500.0}, {250.5, 250.5}, {1e-3, 1e-3}};
    for (const auto &c : maxes) {
        h.setProperty("MaxValue", c.set);
        EXPECT_EQ(h.maxValue(), c.got) << c.set;
    }
}

TEST(PhaseHistProperties, DefaultsAndHeadFilters)
{
    TPhaseHist h;
    EXPECT_TRUE(h.transparent());
    EXPECT_EQ(h.bkColor(), 0x808080);
    EXPECT_TRUE(h.border());
    EXPECT_EQ(h.borderColor(), 0);
    EXPECT_EQ(h.passpQuan(), 1);
    EXPECT_EQ(h.color1(), 0x008000);
    EXPECT_EQ(h.color2(), 0x00FFFF);
    EXPECT_EQ(h.color3(), 0x0000FF);
    EXPECT_EQ(h.color4(), 0xFFFFFF);
    EXPECT_FALSE(h.showAlarms());
    EXPECT_EQ(h.maxValue(), 500.0);
    for (int i = 0; i < MaxPassps; ++i) {
        EXPECT_TRUE(h.passpHeadObj(i)->GetUndefined());
        EXPECT_EQ(h.passpHeadObj(i)->ValueTypeFilter, PasspTypeAnalog);
        // No value has been seen before the first poll, which is a state of its own and not a
        // normal zero.
        EXPECT_EQ(h.cachedState(i), StateUnseen);
    }
}

// The names in the list are looked up as Qt properties when objects are saved and loaded, so a
// name without a matching property would lose its value. The order also fixes the order of the
// stored elements.
TEST(PhaseHistProperties, StoredListNamesPublishedProperties)
{
    TPhaseHist h;
    TMOPropList stored, published;
    h.GetStoredMOPropList(stored);
    h.GetPublishedMOPropList(published);
    EXPECT_EQ(stored.Names(), published.Names());
    EXPECT_EQ(stored.Names(),
              QStringList({"Transparent", "BkColor", "Border", "BorderColor", "PasspQuan",
                           "PasspHeadObj1", "PasspHeadObj2", "PasspHeadObj3", "PasspHeadObj4",
                           "Color1", "Color2", "Color3", "Color4", "MaxValue", "ShowAlarms"}));
    EXPECT_EQ(stored.GetItem(14).Caption, "Отображать Алармы");
    EXPECT_EQ(stored.GetItem(13).Caption, "Высота гистограммы");
    for (const QString &name : stored.Names()) {
        // indexOfProperty gives -1 for an unknown name, and the assertion stops before that index
        // is used.
        const int index = h.metaObject()->indexOfProperty(name.toLatin1().constData());
        ASSERT_GE(index, 0) << name.toStdString();
        // Head objects are written in place; every other property needs a setter.
        if (!name.startsWith("PasspHeadObj")) {
            EXPECT_TRUE(h.metaObject()->property(index).isWritable()) << name.toStdString();
        }
    }
}

// The object implements several interfaces, and just the root one answers queries. The others
// refuse, even for an interface the object does have.
TEST(PhaseHistProperties, QueryInterfaceAnswersOnlyThroughTheRoot)
{
    TPhaseHist h;
    IInterface *root = MOControlOf(&h);
    ASSERT_NE(root, nullptr);
    void *p = nullptr;
    EXPECT_EQ(root->QueryInterface(IID_IUnknown, &p), sx::S_OK);
    EXPECT_EQ(p, static_cast<void *>(root));
    EXPECT_EQ(root->QueryInterface(IMOAdjust::IID, nullptr), E_INVALIDARG);
    ASSERT_EQ(root->QueryInterface(IMOPassp::IID, &p), sx::S_OK);
    // With several base classes each interface sits at its own address inside the object, so the
    // result is compared with the cast pointer and not with the object's address.
    EXPECT_EQ(p, static_cast<void *>(static_cast<IMOPassp *>(&h)));

    IInterface *through[] = {static_cast<IMOAdjust *>(&h), static_cast<IMOProperties *>(&h),
                             static_cast<IMOPassp *>(&h), static_cast<IMOAlarms *>(&h)};
    for (IInterface *intf : through) {
        // The pointer starts out non-null so that the check below can tell that a failed query
        // cleared it.
        p = &h;
        EXPECT_EQ(intf->QueryInterface(IMOAdjust::IID, &p), sx::E_NOINTERFACE);
        EXPECT_EQ(p, nullptr);
        // The object is not reference counted: both calls answer -1, and its life is governed by
        // its C++ owner.
        EXPECT_EQ(intf->_AddRef(), -1);
        EXPECT_EQ(intf->_Release(), -1);
    }
}

// A refusal in the middle must not stop the rest: passport 3 gets no record, and passport 4 is
// still registered. The records arrive as not connected, and the histogram turns them to not
// polled until real data comes in.
TEST_F(PhaseHistTest, RegistersAllFourHeadsAndMarksOwnRecordsNotPolled)
{
    records.refused = {3};
    run();
    EXPECT_EQ(records.asked, QList<TPasspHead>({Head(1), Head(2), Head(3), Head(4)}))
        << "all four, whatever PasspQuan is";
    EXPECT_EQ(records.groups, QList<TPasGroup>({0, 0, 0, 0}));
    EXPECT_EQ(hist.record(0), records.find(1));
    EXPECT_EQ(hist.record(2), nullptr);
    EXPECT_EQ(records.find(1)->State, PasspStateNotPolled);
    EXPECT_EQ(records.find(4)->State, PasspStateNotPolled);
}

// The same record is returned for four different heads, so a state written for one would show up
// in all of them. The byte comparison proves that no field was touched.
TEST_F(PhaseHistTest, LeavesTheSharedPlaceholderAlone)
{
    // While a mnemo only collects heads it hands out one zero record to all.
    TPassp placeholder{};
    QList<TPasspHead> collected;
    hist.AddAllPasspsToGroups([&](const TPasspHead &h, TPasGroup) {
        collected << h;
        return &placeholder;
    });
    EXPECT_EQ(collected.size(), 4);
    const TPassp zero{};
    EXPECT_EQ(std::memcmp(&placeholder, &zero, sizeof zero), 0);
}

// The text holds the values of the counted passports with two decimals, separated by two spaces.
// It becomes the tool tip only during an error; with good values it is kept but not shown.
TEST_F(PhaseHistTest, HintShowsValuesOrTheErrorText)
{
    hist.setPasspQuan(2);
    run();
    records.set(1, 100.0f);
    records.set(2, 150.25f);
    poll();
    EXPECT_EQ(hist.hintText(), "100.00  150.25");
    EXPECT_FALSE(hist.hintShown());
    EXPECT_EQ(hist.toolTip(), "");

    records.set(2, 150.25f, PasspStateBadValue);
    poll();
    EXPECT_EQ(hist.hintText(), "Ошибка в одном из параметров");
    EXPECT_TRUE(hist.hintShown());
    EXPECT_EQ(hist.toolTip(), hist.hintText());

    // A negative value is an error too.
    records.set(2, -1.0f);
    // The record's own state is normal here. The histogram derives StateNegative from the sign of
    // the value, so it exists in its cache and not in the record.
    poll();
    EXPECT_EQ(hist.cachedState(1), StateNegative);
    EXPECT_TRUE(hist.hasError());

    // An error in a passport beyond PasspQuan does not count.
    records.set(2, 1.0f);
    records.set(3, 1.0f, PasspStateItemNotAdded);
    poll();
    EXPECT_FALSE(hist.hasError());
    EXPECT_EQ(hist.hintText(), "100.00  1.00");

    // Leaving run mode clears the text together with the tool tip, so no old value stays visible
    // in the designer.
    hist.SetAdjustMode();
    EXPECT_EQ(hist.hintText(), "");
    EXPECT_FALSE(hist.hintShown());
}

// A refused passport has no record to read, so a poll passes over it. Its cache stays unseen,
// which counts as an error for as long as the passport is within PasspQuan.
TEST_F(PhaseHistTest, RefusedPassportNeverChangesTheCache)
{
    records.refused = {1};
    run();
    poll();
    EXPECT_EQ(hist.cachedState(0), StateUnseen);
    EXPECT_TRUE(hist.hasError()) << "no value seen yet";
}

TEST_F(PhaseHistTest, BarSegmentsFollowTheValues)
{
    hist.setPasspQuan(2);
    run();
    records.set(1, 100.0f);
    records.set(2, 150.0f);
    poll();
    // Segments stack upwards from the bottom: 100 × 0.2 is 20 rows, putting the first top at row
    // 80, and 150 × 0.2 is 30 more, putting the second at row 50.
    QImage img = image();
    // k = 100 / 500: segment 1 fills rows 80..100, segment 2 rows 50..79.
    EXPECT_TRUE(rowsAre(img, 80, 100, Green));
    EXPECT_TRUE(rowsAre(img, 50, 79, Yellow));
    EXPECT_TRUE(rowsAre(img, 1, 49, Magenta)) << "transparent above the bar";
    EXPECT_EQ(at(img, 0), Black);
    EXPECT_EQ(at(img, 101), Black);
    // The frame is one pixel wide on the sides too: in a width of 20 it takes columns 0 and 19,
    // and the bar fills 1 to 18.
    EXPECT_EQ(img.pixelColor(0, 60), Black);
    EXPECT_EQ(img.pixelColor(19, 60), Black);
    EXPECT_EQ(img.pixelColor(1, 60), Yellow);
    EXPECT_EQ(img.pixelColor(18, 60), Yellow);

    hist.setTransparent(false);
    img = image();
    EXPECT_TRUE(rowsAre(img, 1, 49, Grey));

    // New values move the bar.
    records.set(1, 250.0f);
    // A zero value is valid and gives a segment of no height: 250 takes 50 rows, and no yellow is
    // left above the green.
    records.set(2, 0.0f);
    poll();
    img = image();
    EXPECT_TRUE(rowsAre(img, 50, 100, Green));
    EXPECT_TRUE(rowsAre(img, 1, 49, Grey));

    // Above full scale the bar runs off the top, under the frame.
    records.set(1, 600.0f);
    // 600 at full scale 500 would need 120 rows where there are 100. The excess is cut off, and
    // the frame remains visible over the bar.
    poll();
    img = image();
    EXPECT_TRUE(rowsAre(img, 1, 100, Green));
    EXPECT_EQ(at(img, 0), Black);
}

TEST_F(PhaseHistTest, AlarmZonesDrawTheirSegmentsAsNormal)
{
    hist.setPasspQuan(2);
    // Without the frame the bar has all 102 rows, so the tops are no longer whole and rounding
    // shows. The running height is rounded, not each segment: 20 rows twice would put the second
    // top at 62 instead of 61.
    hist.setBorder(false);
    run();
    records.set(1, 100.0f, PasspStateAlarmMax);
    records.set(2, 100.0f, PasspStatePreAlarmMin);
    poll();
    const QImage img = image();
    // No border: k = 102 / 500; tops at 81.6 -> 82 and 61.2 -> 61.
    EXPECT_TRUE(rowsAre(img, 82, 101, Green));
    EXPECT_TRUE(rowsAre(img, 61, 81, Yellow));
    EXPECT_TRUE(rowsAre(img, 0, 60, Magenta));
}

// One passport in error replaces the whole bar, including the segment of the passport that still
// has a good value, because a stacked bar with a missing part would mislead.
TEST_F(PhaseHistTest, ErrorStatesShowNoValue)
{
    const std::uint8_t errorStates[] = {PasspStateNoConnection, PasspStateBadValue,
                                        PasspStateNotPolled, PasspStateNoHistoryData};
    // A wider control gives the error text enough pixels to be counted.
    hist.resize(40, 60);
    hist.setPasspQuan(2);
    run();
    for (std::uint8_t st : errorStates) {
        SCOPED_TRACE(int(st));
        records.set(1, 100.0f);
        records.set(2, 400.0f, st);
        poll();
        const QImage img = image();
        int white = 0, red = 0, other = 0;
        // The outer row and column on each side are skipped, as they hold the frame.
        for (int y = 1; y < img.height() - 1; ++y)
            for (int x = 1; x < img.width() - 1; ++x) {
                const QColor c = img.pixelColor(x, y);
                // Smoothed edges of the letters mix red with white. The red test therefore takes a
                // range, and pale mixtures are counted nowhere.
                if (c == White)
                    ++white;
                else if (c.red() > 200 && c.green() < 120 && c.blue() < 120)
                    ++red;
                else if (c == Green || c == Yellow || c == Magenta)
                    ++other;
            }
        EXPECT_GT(white, 0);
        EXPECT_GT(red, 20) << "the error text";
        EXPECT_EQ(other, 0) << "no bar, nothing transparent";
    }
    // Back to normal: the bar again.
    records.set(2, 100.0f);
    poll();
    // Row 58 is the lowest one inside the frame of a 60-row control, so it belongs to the first
    // segment whenever a bar is drawn.
    EXPECT_EQ(at(image(), 58), Green);
}

// The size found must be the largest that fits, so the test checks both sides: the text fits at
// that size and does not at one point more. The limit of 28 is the 30-pixel side less one pixel at
// each edge.
TEST(PhaseHistFont, FitsTheErrorTextIntoTheControl)
{
    const int big = FitFontSize("Arial", "Ош", 200, 200);
    const int small = FitFontSize("Arial", "Ош", 30, 30);
    EXPECT_GT(small, 0);
    EXPECT_GT(big, small);
    QFont f("Arial");
    f.setPixelSize(PointsToPixels(small));
    QFontMetrics fm(f);
    EXPECT_LE(fm.horizontalAdvance("Ош"), 28);
    EXPECT_LE(fm.height(), 28);
    f.setPixelSize(PointsToPixels(small + 1));
    QFontMetrics fm1(f);
    EXPECT_TRUE(fm1.horizontalAdvance("Ош") > 28 || fm1.height() > 28);
    // The results agree with 96 dots per inch: 8 × 96 / 72 is 10.67 and rounds to 11, and 9 gives
    // exactly 12.
    EXPECT_EQ(PointsToPixels(8), 11);
    EXPECT_EQ(PointsToPixels(9), 12);
}

// The kept fit is the one of its own size, whichever sizes were asked before.
TEST(PhaseHistFont, ErrorLookIsKeptPerSize)
{
    // Sizes come back after others were asked in between, and 20 by 102 appears again with its
    // sides swapped. A fit kept for the last size, or looked up by area, would fail here.
    const QSize sizes[] = {{20, 102}, {200, 200}, {30, 30}, {20, 102}, {102, 20}, {30, 30}};
    for (const QSize &size : sizes) {
        const ErrorLook &look = ErrorLookFor(size);
        QFont f("Arial");
        // QFont accepts only pixel sizes above zero, so a fit of zero points is raised to one
        // before the conversion.
        f.setPixelSize(
            PointsToPixels(std::max(1, FitFontSize("Arial", "Ош", size.width(), size.height()))));
        const QFontMetrics fm(f);
        EXPECT_EQ(look.PixelSize, f.pixelSize()) << size.width() << "x" << size.height();
        EXPECT_EQ(look.TextWidth, fm.horizontalAdvance("Ош"));
        EXPECT_EQ(look.TextHeight, fm.height());
        EXPECT_EQ(look.Ascent, fm.ascent());
        // Comparing addresses shows that the second call returned the stored entry instead of an
        // equal new one.
        EXPECT_EQ(&ErrorLookFor(size), &look) << "asked again, the same fit";
    }
}

// The first passport is given a bad value that in run mode would bring up the error text. Adjust
// mode must ignore it and draw the sample.
TEST_F(PhaseHistTest, AdjustModeDrawsTheSamplePicture)
{
    hist.setPasspQuan(3);
    hist.setTransparent(false);
    run();
    records.set(1, 0.0f, PasspStateBadValue);
    poll();
    hist.SetAdjustMode();
    const QImage img = image();
    // Segments at 0.8, 0.6 and 0.4 of full scale, whatever the values.
    EXPECT_TRUE(rowsAre(img, 80, 100, Green));
    EXPECT_TRUE(rowsAre(img, 60, 79, Yellow));
    EXPECT_TRUE(rowsAre(img, 40, 59, Red));
    EXPECT_TRUE(rowsAre(img, 1, 39, Grey));
}

// A poll compares new values with the cached ones to decide on a repaint. If the cache survived a
// visit to adjust mode, unchanged values would look already drawn and the sample picture could
// stay on screen.
TEST_F(PhaseHistTest, WorkModeForgetsTheCacheSoTheSameValuesRepaint)
{
    run();
    records.set(1, 100.0f);
    poll();
    EXPECT_EQ(hist.cachedState(0), PasspStateNormal);
    hist.SetAdjustMode();
    hist.SetWorkMode();
    EXPECT_EQ(hist.cachedState(0), StateUnseen);
    poll();
    EXPECT_EQ(hist.cachedState(0), PasspStateNormal);
}

namespace {

struct Alarms
{
    std::map<int, TAlarmState> states;
    TGetAlarmFunc func()
    {
        return [this](const TPasspHead &h, TAlarmState &st) {
            const auto it = states.find(h.passpID());
            if (it == states.end())
                return false;
            st = it->second;
            return true;
        };
    }
};

} // namespace

// Blinking starts when a counted passport has an alarm that is active and not acknowledged. It
// begins with the blank phase, so the first change is visible at once, and each Blink() then swaps
// the phase.
TEST_F(PhaseHistTest, UnacknowledgedAlarmBlinks)
{
    hist.setPasspQuan(2);
    hist.setShowAlarms(true);
    run();
    records.set(1, 100.0f);
    records.set(2, 100.0f);
    poll();
    Alarms alarms;

    // Acknowledged, inactive or beyond PasspQuan: no blinking.
    alarms.states = {{1, {true, true}}, {2, {false, false}}, {3, {true, false}}};
    hist.CheckAlarms(alarms.func());
    EXPECT_FALSE(hist.blinking());
    EXPECT_FALSE(hist.alarmActive());

    alarms.states[2] = {true, false};
    hist.CheckAlarms(alarms.func());
    EXPECT_TRUE(hist.alarmActive());
    EXPECT_TRUE(hist.blinking());
    EXPECT_TRUE(hist.blankPhase());
    // The range includes rows 0 and 101: in the blank phase even the frame is left out.
    EXPECT_TRUE(rowsAre(image(), 0, 101, Magenta)) << "off phase draws nothing";
    hist.Blink();
    // Row 90 lies within the first segment, which fills rows 80 to 100 for a value of 100.
    EXPECT_EQ(at(image(), 90), Green);
    hist.Blink();
    EXPECT_TRUE(hist.blankPhase());

    // A second report keeps the phase.
    hist.Blink();
    // Reports arrive repeatedly while an alarm lasts. If each one restarted the phase, the
    // blinking would become irregular, so the visible phase set just above must survive this call.
    hist.CheckAlarms(alarms.func());
    EXPECT_FALSE(hist.blankPhase());

    alarms.states[2] = {true, true};
    // This puts the control into the blank phase on purpose. Acknowledging the alarm must then end
    // the blinking and also bring the picture back, or the control would stay invisible.
    hist.Blink();
    hist.CheckAlarms(alarms.func());
    EXPECT_FALSE(hist.blinking());
    EXPECT_FALSE(hist.blankPhase());
    EXPECT_EQ(at(image(), 90), Green);
}

TEST_F(PhaseHistTest, AlarmsAreIgnoredWhenNotShownAndInAdjustMode)
{
    run();
    Alarms alarms;
    alarms.states = {{1, {true, false}}};
    hist.CheckAlarms(alarms.func());
    EXPECT_FALSE(hist.blinking()) << "ShowAlarms is off";

    hist.setShowAlarms(true);
    hist.CheckAlarms(alarms.func());
    ASSERT_TRUE(hist.blinking());
    // Switching modes has to clear the phase as well as the blinking, since no further Blink()
    // would bring the picture back.
    hist.SetAdjustMode();
    EXPECT_FALSE(hist.blinking());
    EXPECT_FALSE(hist.blankPhase());
}

// A double click acknowledges alarms only while the control blinks, and asks the host about each
// counted passport at that moment. The four alarm states below cover an open alarm, an
// acknowledged one and one beyond PasspQuan.
TEST_F(PhaseHistTest, DoubleClickAcknowledgesAlarmingPassports)
{
    FakeHost host;
    // Only the alarm service is needed, so it is set directly instead of querying the host for all
    // four.
    HostServices().SXAlarms = &host;
    hist.setPasspQuan(3);
    run();
    host.alarms = {{1, {true, false}}, {2, {true, true}}, {3, {true, false}}, {4, {true, false}}};
    hist.show();

    // ShowAlarms off: nothing.
    QTest::mouseDClick(&hist, Qt::LeftButton);
    EXPECT_TRUE(host.checkedBack.empty());

    hist.setShowAlarms(true);
    QTest::mouseDClick(&hist, Qt::LeftButton);
    EXPECT_TRUE(host.checkedBack.empty()) << "not blinking yet";

    hist.CheckAlarms([&](const TPasspHead &h, TAlarmState &st) { return host.GetAlarm(h, st); });
    ASSERT_TRUE(hist.blinking());
    QTest::mouseDClick(&hist, Qt::LeftButton);
    // Passport 2 is already acknowledged and passport 4 is beyond the count of 3, so calls go out
    // for 1 and 3, in that order, each with the value 1.
    EXPECT_EQ(host.checkedBack, (std::vector<std::pair<int, int>>{{1, 1}, {3, 1}}));

    // In adjust mode the double click belongs to the designer.
    host.checkedBack.clear();
    hist.SetAdjustMode();
    hist.setShowAlarms(true);
    // The same report that started the blinking in run mode has no effect here, so the double
    // click finds nothing to acknowledge.
    hist.CheckAlarms([&](const TPasspHead &h, TAlarmState &st) { return host.GetAlarm(h, st); });
    QTest::mouseDClick(&hist, Qt::LeftButton);
    EXPECT_TRUE(host.checkedBack.empty());
    // The services outlive this test while its host does not, so the pointer is cleared before the
    // host goes out of scope.
    HostServices().SXAlarms = nullptr;
}
