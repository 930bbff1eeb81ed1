// The duplex histogram object: scale mapping, display states, hints, alarm
// colours, zoom, stored lists and its picture data.

#include "fixture.h"
#include "sxclasses.h"

#include <QBuffer>
#include <QTest>

#include <cmath>
#include <limits>

using namespace duplexhist;

namespace {

// Asks for the list afresh on each call, so it shows what the object would store in its present
// state.
QStringList Stored(TJQHistogram &h)
{
    TMOPropList list;
    h.GetStoredMOPropList(list);
    return list.Names();
}

// Encodes the image as a BMP file in memory, the form SetControlData is given.
QByteArray Bmp(const QImage &img)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "BMP");
    return bytes;
}

// One colour throughout, so a test may look at whichever pixel it likes.
QImage Picture(const QColor &c)
{
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

} // namespace

// Several values differ from the plain bar's own: the bar starts with cs3Colors, the button face
// as background and 0 for DPrecision and DDigits. The tests below build on these values, such as
// the 200 by 20 size for pixel columns and the grey 0xC0C0C0, which is 192, 192, 192.
TEST_F(HistogramTest, ConstructorValues)
{
    EXPECT_EQ(hist.size(), QSize(200, 20));
    EXPECT_EQ(hist.position(), 9);
    EXPECT_EQ(hist.font().family(), "Arial");
    EXPECT_EQ(hist.font().pointSize(), 8);
    EXPECT_EQ(hist.barColorStyle(), TJQProgressBar::cs1Color);
    EXPECT_EQ(hist.backgroundColor(), 0xC0C0C0);
    EXPECT_EQ(hist.posTextSuffix(), " %");
    EXPECT_EQ(hist.dPrecision(), 7);
    EXPECT_EQ(hist.dDigits(), 2);
    EXPECT_EQ(hist.borderColor1(), 0);
    EXPECT_EQ(hist.borderColor2(), 0xFFFFFF);
    // Uses a new object because SetUp has already given hist another passport.
    EXPECT_EQ(TJQHistogram().passpHead(), "$00$01$00$0000");
    EXPECT_FALSE(hist.hintShown());
    // The face old mnemos name is drawn with an installed face of its metrics.
    const QFontInfo info(hist.font());
    EXPECT_TRUE(info.family() == "Liberation Sans" || info.family() == "DejaVu Sans")
        << info.family().toStdString();
}

TEST_F(HistogramTest, PassportHeadTextRoundTrips)
{
    hist.setProperty("PasspHead", "$01$01$0F$012C");
    // The fields are hexadecimal: $0F is 15 and $012C is 300. The G in the next text is no hex
    // digit, so that whole head is refused.
    EXPECT_EQ(hist.passport(), TPasspHead::make(1, 1, 15, 300));
    hist.setProperty("PasspHead", "$01$01$0G$012C");
    EXPECT_EQ(hist.passpHead(), "$01$01$0F$012C") << "a malformed head changes nothing";
}

TEST_F(HistogramTest, ValuesMapOntoThePassportScale)
{
    host.scale = {{0.0f, 200.0f}};
    run();
    EXPECT_EQ(asked, head);
    // The fixture starts group at 99, so 0 also shows that the registration callback was called.
    EXPECT_EQ(group, 0);
    const struct
    {
        float value;
        int position;
        // The value after it is held within the scale. On 0..200, 50 gives position 50 / 200 * 100
        // = 25, while 250 is held at 200 and gives 100.
        double shown;
    } cases[] = {
        {50, 25, 50}, {190, 95, 190}, {250, 100, 200}, {-10, 0, 0}, {100, 50, 100},
    };
    for (const auto &c : cases) {
        set(c.value);
        // Setting a value only fills the record; the histogram takes it up when it is told of the
        // change.
        poll();
        EXPECT_EQ(hist.position(), c.position) << c.value;
        EXPECT_DOUBLE_EQ(hist.dValue(), c.shown) << c.value;
        EXPECT_EQ(hist.midl(), 75);
    }
}

// Equal borders leave a span of zero to divide by, so the mapping uses 5..6 and 5.5 lands at 50.
// Without passport data the scale falls back to 0..100, and a value of 30 is position 30.
TEST_F(HistogramTest, EqualBordersAndAnUnknownPassport)
{
    host.scale = {{5.0f, 5.0f}};
    run();
    set(5.5f);
    poll();
    EXPECT_EQ(hist.position(), 50) << "the upper border one unit above the lower";
    hist.SetAdjustMode();
    EXPECT_EQ(hist.dMax(), 5.0) << "the saved border stays as the passport has it";

    host.scale.reset();
    run();
    EXPECT_EQ(hist.scaleMin(), 0.0f);
    EXPECT_EQ(hist.scaleMax(), 100.0f);
    set(30);
    poll();
    EXPECT_EQ(hist.position(), 30);
}

// Takes one object through its states in turn, so each step also checks that the one before left
// nothing behind. The order of the steps matters.
TEST_F(HistogramTest, DisplayStates)
{
    host.scale = {{0.0f, 200.0f}};
    run();
    // Not yet polled.
    EXPECT_EQ(hist.position(), 0);
    // The record is registered but no poll has come, so this text belongs to run mode itself and
    // not to a state in the record.
    EXPECT_EQ(hist.positionText(), "0#");
    EXPECT_EQ(hist.hintText(), "Параметр ещё не опрошен");
    EXPECT_FALSE(hist.hintShown());
    EXPECT_TRUE(hist.showsError());

    // Not polled yet by the server: the whole upper side white, line at 59.
    set(0.0f, PasspStateNotPolled);
    poll();
    EXPECT_EQ(hist.max(), 254);
    EXPECT_EQ(hist.positionText(), "Ош254");
    // With Max at 254 the middle value 75 falls at 200 * 75 / 254, about 59.06, so column 59. The
    // bar fills the side above it: column 100 is bar and column 30 is background.
    EXPECT_EQ(hist.middlePosition(), 59);
    QImage img;
    hist.paintInto(img);
    EXPECT_EQ(img.pixelColor(59, 10), QColor(0, 0, 0));
    EXPECT_EQ(img.pixelColor(100, 5), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(30, 5), QColor(192, 192, 192));

    // A value.
    set(50);
    poll();
    EXPECT_FALSE(hist.showsError());
    EXPECT_EQ(hist.max(), 100);
    EXPECT_EQ(hist.positionText(), "25 %");
    EXPECT_EQ(hist.barColor1(), 0x008000);
    EXPECT_FALSE(hist.hintShown());

    // No connection after a value: no stretch, the host's text as tooltip.
    set(50, PasspStateNoConnection);
    poll();
    EXPECT_EQ(hist.positionText(), "Ош40");
    EXPECT_EQ(hist.hintText(), "state 40");
    // The text comes from the callback the fixture's poll passes in, which writes the record's
    // state number.
    EXPECT_TRUE(hist.hintShown());
    EXPECT_EQ(hist.toolTip(), "state 40");
    EXPECT_EQ(hist.barColor1(), 0xFFFFFF);
    // Colour numbers hold red in the low byte, so 0x0000FF is red and not blue.
    EXPECT_EQ(hist.fontColor(), 0x0000FF) << "red text";
    hist.paintInto(img);
    EXPECT_EQ(img.pixelColor(30, 5), QColor(192, 192, 192));
    EXPECT_EQ(img.pixelColor(150, 5), QColor(192, 192, 192));

    // Back to a value.
    set(60);
    poll();
    EXPECT_EQ(hist.max(), 100);
    // The error text has no suffix, so the percent sign must be back for 60 of 200 to read as 30
    // %.
    EXPECT_EQ(hist.posTextSuffix(), " %");
    EXPECT_EQ(hist.positionText(), "30 %");
    EXPECT_FALSE(hist.hintShown());
}

// A value that is not finite cannot be placed on a scale, so it is shown as state 41 whatever
// state the record carries: normal for the first value, an alarm for the second. A good value
// afterwards clears the error.
TEST_F(HistogramTest, AValueThatIsNoNumberShowsTheBadValueState)
{
    run();
    set(std::numeric_limits<float>::quiet_NaN());
    poll();
    EXPECT_TRUE(hist.showsError());
    EXPECT_EQ(hist.positionText(), "Ош41");
    set(std::numeric_limits<float>::infinity(), PasspStateAlarmMax);
    poll();
    EXPECT_EQ(hist.positionText(), "Ош41");
    set(20);
    poll();
    EXPECT_EQ(hist.position(), 20);
}

TEST_F(HistogramTest, RefusedRegistrationKeepsTheNotPolledDisplay)
{
    // The fixture's run would go straight on to SetWorkMode, which replaces this hint, so
    // registration is done by hand to look at it in between. With no record handed over, the later
    // poll has no value to show.
    hist.AddAllPasspsToGroups([](const TPasspHead &, TPasGroup) { return nullptr; });
    EXPECT_EQ(hist.hintText(), "Паспорт не удалось добавить в группу опроса");
    EXPECT_TRUE(hist.hintShown());
    hist.SetWorkMode();
    set(50);
    poll();
    EXPECT_EQ(hist.position(), 0);
    EXPECT_EQ(hist.hintText(), "Параметр ещё не опрошен");
}

TEST_F(HistogramTest, TheSameValueAgainRenewsOnlyTheHint)
{
    host.scale = {{0.0f, 100.0f}};
    run();
    set(12.5f);
    record.setTimestamp(LocalStamp(2024, 3, 5, 12, 7, 3));
    poll();
    EXPECT_EQ(hist.hintText(), "05.03.2024 12:07:03 (12.50)");
    // Something the state colours would put back.
    hist.setBarColor1(0x123456);
    record.setTimestamp(LocalStamp(2024, 3, 6, 0, 0, 0));
    poll();
    EXPECT_EQ(hist.hintText(), "06.03.2024 (12.50)") << "no time at midnight";
    EXPECT_EQ(hist.barColor1(), 0x123456) << "nothing but the hint renewed";
}

TEST_F(HistogramTest, AlarmColoursFollowTheState)
{
    hist.setAlarmColor(true);
    hist.setAlarmBorder(true);
    hist.AfterRestoreProperties(false);
    // The fake host gives each state its own colour: state 4 is 0x404060 and state 2, checked
    // below, is 0x202040. A match therefore shows which state was asked for.
    EXPECT_EQ(hist.barColor1(), static_cast<int>(DuplexHost::AlarmColor(4)));
    hist.SetAdjustMode();
    EXPECT_EQ(hist.barColor1(), static_cast<int>(DuplexHost::AlarmColor(4)));
    EXPECT_EQ(hist.borderColor2(), static_cast<int>(DuplexHost::AlarmColor(4)));

    run();
    set(50, PasspStatePreAlarmMax);
    poll();
    EXPECT_EQ(hist.barColor1(), static_cast<int>(DuplexHost::AlarmColor(2)));
    EXPECT_EQ(hist.barColorStyle(), TJQProgressBar::cs1Color);
    EXPECT_EQ(hist.borderColor1(), static_cast<int>(DuplexHost::AlarmColor(2)));
    EXPECT_EQ(hist.borderColor2(), static_cast<int>(DuplexHost::AlarmColor(2)));
}

TEST_F(HistogramTest, AdjustModeRestoresTheDesignValues)
{
    hist.setMidl(40);
    hist.setDMid(33.0);
    hist.setBarColorStyle(TJQProgressBar::cs3Colors);
    // Called once the settings are in place, as after loading. The run that follows changes what
    // is displayed, and SetAdjustMode must bring back these settings, with position 9 from the
    // constructor.
    hist.AfterRestoreProperties(false);
    run();
    set(50, PasspStateNoConnection);
    poll();
    hist.SetAdjustMode();
    EXPECT_EQ(hist.midl(), 40);
    EXPECT_EQ(hist.dMid(), 33.0);
    EXPECT_EQ(hist.max(), 100);
    EXPECT_EQ(hist.position(), 9);
    EXPECT_EQ(hist.barColorStyle(), TJQProgressBar::cs3Colors);
    EXPECT_FALSE(hist.showMyError());
    EXPECT_EQ(hist.hintText(), hist.passpHead());
    // The record is let go as well, so the object holds no pointer to it outside run mode.
    EXPECT_EQ(hist.record(), nullptr);
}

TEST_F(HistogramTest, ZoomScalesTheFont)
{
    hist.ScaleChanged(1.5);
    EXPECT_EQ(hist.font().pointSize(), 12);
    hist.setBaseFontSize(10);
    // The size is worked out from the base and not from the size now shown: 8 * 1.5 = 12, then 10
    // * 1.5 = 15.
    EXPECT_EQ(hist.font().pointSize(), 15);
    EXPECT_EQ(hist.currentScale(), 1.5);
}

TEST_F(HistogramTest, StoredListsNameWhatDiffersFromTheDefaults)
{
    // The bar colour and both frame colours belong to the default styles.
    const QStringList defaults = {"BarColor1", "BorderColor1", "BorderColor2", "Font",
                                  "PasspHead", "Midl",         "DMid"};
    // Compared unsorted, so the order of the list counts here; the cases below sort both sides
    // because their added names are simply put at the end.
    EXPECT_EQ(Stored(hist), defaults);

    const struct
    {
        const char *name;
        QVariant value;
        // Changes against the default list. A style can bring in colours that still have their
        // default values, and a picture or the one-colour border takes names away.
        QStringList added, removed;
    } cases[] = {
        {"BackgroundColor", 0x112233, {"BackgroundColor"}, {}},
        {"BaseShowPosText", false, {"BaseShowPosText"}, {}},
        {"BarColorStyle",
         int(TJQProgressBar::cs3Colors),
         {"BarColorStyle", "BarColor2", "BarColor3"},
         {}},
        {"BarColorStyle", int(TJQProgressBar::cs2Colors), {"BarColorStyle", "BarColor2"}, {}},
        {"BarBitmap", Picture(Qt::red), {}, {"BarColor1"}},
        {"BorderColorStyle", int(TJQHistogram::bcs1Color), {"BorderColorStyle"}, {"BorderColor2"}},
        {"Direction", int(TJQProgressBar::pdVertical), {"Direction"}, {}},
        {"Text", int(TJQProgressBar::ptValue), {"Text"}, {}},
        {"PosTextPrefix", "t=", {"PosTextPrefix"}, {}},
        {"ShowBorder", false, {"ShowBorder"}, {}},
        {"ShowAlarm", true, {"ShowAlarm"}, {}},
        {"AlarmColor", true, {"AlarmColor"}, {}},
        {"AlarmBorder", true, {"AlarmBorder"}, {}},
        {"BaseFontSize", 9, {"BaseFontSize"}, {}},
        {"DPrecision", 5, {"DPrecision"}, {}},
        {"DDigits", 3, {"DDigits"}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so that settings do not add up from one to the next.
        TJQHistogram h;
        // Setting an unknown property name returns false, so a misspelt case stops here.
        ASSERT_TRUE(h.setProperty(c.name, c.value));
        QStringList expected = defaults + c.added;
        for (const QString &r : c.removed)
            expected.removeAll(r);
        QStringList names = Stored(h);
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

TEST_F(HistogramTest, ReadingAFileNamesEveryStoredProperty)
{
    hist.BeforeRestoreProperties();
    // While a file is read, properties at their defaults are listed too. The 23 are the 7 default
    // names and the 16 different names the cases above add.
    EXPECT_EQ(Stored(hist).size(), 23);
    hist.AfterRestoreProperties(false);
    EXPECT_EQ(Stored(hist).size(), 7);
}

TEST_F(HistogramTest, PictureStoresNoColoursAndTravelsAsLoaded)
{
    // Without a picture this style would store itself and three colours, so their absence below is
    // due to the picture.
    hist.setBarColorStyle(TJQProgressBar::cs3Colors);
    QByteArray bytes = Bmp(Picture(Qt::red));
    // Reserved header bytes that a fresh write would make zero.
    bytes[6] = 0x12;
    bytes[7] = 0x34;
    hist.SetControlData(bytes);
    ASSERT_FALSE(hist.barBitmap().isNull());
    const QStringList names = Stored(hist);
    for (const char *n : {"BarColorStyle", "BarColor1", "BarColor2", "BarColor3"})
        EXPECT_FALSE(names.contains(n)) << n;
    QByteArray saved;
    hist.GetControlData(saved);
    // Equal bytes, with the altered header included, show that the loaded data is kept and not
    // encoded again from the image.
    EXPECT_EQ(saved, bytes);

    // Data that is no bitmap leaves the picture alone.
    hist.SetControlData(QByteArray("not a bitmap"));
    EXPECT_EQ(hist.barBitmap().pixelColor(0, 0), QColor(Qt::red));

    // A replaced picture is written afresh.
    hist.setBarBitmap(Picture(Qt::blue));
    // Emptied before each further call, so bytes from the last one cannot pass for a new result.
    saved.clear();
    hist.GetControlData(saved);
    QImage back;
    ASSERT_TRUE(back.loadFromData(saved, "BMP"));
    EXPECT_EQ(back.pixelColor(1, 1), QColor(Qt::blue));

    hist.setBarBitmap(QImage());
    saved.clear();
    hist.GetControlData(saved);
    EXPECT_TRUE(saved.isEmpty());
}

TEST_F(HistogramTest, RightClickShowsThePassportInformation)
{
    hist.resize(200, 20);
    QTest::mouseClick(&hist, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(host.infoShown.isEmpty());
    QTest::mouseClick(&hist, Qt::RightButton, {}, QPoint(5, 5));
    // Fatal, because reading the first entry of an empty list is not allowed.
    ASSERT_EQ(host.infoShown.size(), 1);
    EXPECT_EQ(host.infoShown.at(0), head);
}

// Goes through the host's query order and checks both answers: the listed interfaces are given out
// and the others refused.
TEST_F(HistogramTest, AnswersItsInterfaces)
{
    const QList<QUuid> answered = {
        IMOResize::IID,      IMOAdjust::IID,           IMOProperties::IID, IMOProperties_::IID,
        IMOSaveRestore::IID, IMOFormTransparency::IID, IMOPassp::IID};
    IInterface *root = MOControlOf(&hist);
    ASSERT_NE(root, nullptr);
    for (const QUuid &iid : MOInterfaceQueryOrder) {
        // Starts as a non-null value, so a refused query must itself set the pointer to null to
        // pass.
        void *p = reinterpret_cast<void *>(1);
        EXPECT_EQ(root->QueryInterface(iid, &p) == sx::S_OK, answered.contains(iid))
            << iid.toString().toStdString();
        EXPECT_EQ(p != nullptr, answered.contains(iid));
    }
    hist.AlphaBlendChanged(true, 100);
    EXPECT_TRUE(hist.formAlphaBlend());
    EXPECT_EQ(hist.formAlphaBlendValue(), 100);
}
