/*
 * Tests the passport picker frame against a fake host that holds passports, supplies the choice
 * and records what it was asked. The fixture joins a host with passports 7 and 9 to a frame and
 * counts the frame's change callbacks. Its tests set a head or click a button, then compare the
 * labels, the stored head and the host's records. A separate test builds the frame through a
 * loaded module, and the last one checks the height of a name label that wraps.
 */
#include "fakepasspsel.h"
#include "selectpasspframe.h"

#include <QLabel>
#include <QLibrary>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The two heads differ only in the passport number, so a mix-up shows in the number, cipher and
// name labels.
const TPasspHead Existing = TPasspHead::make(0, PasspTypeAnalog, 1, 7);
const TPasspHead Other = TPasspHead::make(0, PasspTypeAnalog, 1, 9);

class FrameTest : public ::testing::Test
{
protected:
    FrameTest()
    {
        host.passports[7] = {QStringLiteral("T-7"), QStringLiteral("Температура")};
        host.passports[9] = {QStringLiteral("P-9"), QStringLiteral("Давление")};
        frame.SetOnPassportChange([this](TSelectPassp_Frame *sender) {
            EXPECT_EQ(sender, &frame);
            ++changes;
        });
    }
    QStringList Labels() const
    {
        return {frame.TypeLabel()->text(), frame.IDLabel()->text(), frame.CipherLabel()->text(),
                frame.NameLabel()->text()};
    }

    // The host is declared before the frame, so it is built first and destroyed last; the frame
    // still calls it while being destroyed.
    FakePasspSel host;
    TSelectPassp_Frame frame{&host};
    int changes = 0;
};

TEST_F(FrameTest, LabelsWaitUntilFilledThenShowThePassport)
{
    EXPECT_EQ(Labels(), QStringList(4, QStringLiteral("________")));
    EXPECT_GE(frame.minimumWidth(), 170);
    EXPECT_GE(frame.minimumHeight(), 103);

    QSignalSpy spy(&frame, &TSelectPassp_Frame::PassportChanged);
    frame.SetPasspHead(Existing);
    EXPECT_EQ(frame.PasspHead(), Existing);
    EXPECT_EQ(Labels(), (QStringList{QStringLiteral("аналоговый"), QStringLiteral("7"),
                                     QStringLiteral("T-7"), QStringLiteral("Температура")}));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(FrameTest, AChoiceTakesTheFirstHeadRefreshesAndFiresOnce)
{
    frame.SetKindFilter(2);
    frame.SetPasspHead(Existing);
    // Setting a head counts as a change too, so the counter is reset to see the click alone.
    changes = 0;
    QSignalSpy spy(&frame, &TSelectPassp_Frame::PassportChanged);
    // Two heads are offered, and only the first, passport 9, may end up in the frame.
    host.answer = {Other, Existing};
    frame.ChooseButton()->click();

    ASSERT_EQ(host.asked.size(), 1);
    EXPECT_EQ(host.asked[0], Existing);
    EXPECT_EQ(host.askedFilter[0], 2);
    EXPECT_EQ(frame.PasspHead(), Other);
    EXPECT_EQ(frame.CipherLabel()->text(), QStringLiteral("P-9"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(spy.count(), 1);
}

// The dialog zeroes the head of a deleted passport; a cancel must still
// leave the frame as it was.
TEST_F(FrameTest, ChooseThenCancelChangesNothing)
{
    struct Case
    {
        const char *what;
        TPasspHead head;
        bool dialogZeroes;
    };
    // The host has no passport 42, which stands for one deleted after the frame was given its
    // head.
    const TPasspHead deleted = TPasspHead::make(0, PasspTypeAnalog, 1, 42);
    for (const Case &c : {Case{"existing", Existing, false}, Case{"deleted", deleted, true}}) {
        SCOPED_TRACE(c.what);
        frame.SetPasspHead(c.head);
        const QStringList before = Labels();
        changes = 0;
        host.answer.clear();
        host.zeroesCurrent = c.dialogZeroes;
        frame.ChooseButton()->click();
        EXPECT_EQ(frame.PasspHead(), c.head);
        EXPECT_EQ(Labels(), before);
        EXPECT_EQ(changes, 0);
    }
}

TEST_F(FrameTest, InformationShowsTheHeadAtTheFrameAndTheFrameClosesItWhenGone)
{
    frame.SetPasspHead(Existing);
    frame.InfoButton()->click();
    ASSERT_EQ(host.infoShown.size(), 1);
    EXPECT_EQ(host.infoShown[0], Existing);

    FakePasspSel other;
    {
        // The inner scope destroys the frame, so the close call can be counted on a host that
        // outlives it.
        TSelectPasspFrame shortLived(&other);
    }
    EXPECT_EQ(other.closeCount, 1);
}

TEST(FramePackageTest, APackageModuleBuildsTheSameFrame)
{
    // The environment variable must hold the path of the built module, or the load assertion ends
    // the test.
    QLibrary module(qEnvironmentVariable("PASSPFRAME_PROBE"));
    ASSERT_TRUE(module.load()) << module.errorString().toStdString();
    using Create = QWidget *(*)(ISXPasspSel *, QWidget *);
    auto create = reinterpret_cast<Create>(module.resolve("CreatePasspFrame"));
    ASSERT_NE(create, nullptr);

    FakePasspSel host;
    host.passports[3] = {QStringLiteral("L-3"), QStringLiteral("Уровень")};
    host.answer = {TPasspHead::make(0, PasspTypeDigit, 2, 3)};
    {
        std::unique_ptr<QWidget> frame(create(&host, nullptr));
        QPushButton *choose = nullptr;
        // Only a QWidget comes back from the module, so the button is found by its caption.
        for (QPushButton *b : frame->findChildren<QPushButton *>())
            if (b->text() == QStringLiteral("Выбрать"))
                choose = b;
        ASSERT_NE(choose, nullptr);
        choose->click();
        ASSERT_EQ(host.askedFilter.size(), 1);
        // The filter 2 is set inside CreatePasspFrame, so seeing it here shows that the call
        // reached the real frame.
        EXPECT_EQ(host.askedFilter[0], 2);
        QStringList texts;
        for (const QLabel *l : frame->findChildren<QLabel *>())
            texts << l->text();
        EXPECT_TRUE(texts.contains(QStringLiteral("L-3")));
        EXPECT_TRUE(texts.contains(QStringLiteral("Уровень")));
    }
    EXPECT_EQ(host.closeCount, 1);
}

} // namespace

TEST_F(FrameTest, ANameThatWrapsOnceIsShownWhole)
{
    host.passports[7].second = QStringLiteral("Температура воды в котле");
    // Sized before the name is known, as a dialog sizes itself, as wide as
    // in a dialog with two frames side by side.
    frame.resize(230, frame.minimumSizeHint().height());
    // The frame is shown so that its layout gives the label a width, which heightForWidth needs.
    frame.show();
    frame.SetPasspHead(Existing);
    QLabel *name = frame.NameLabel();
    ASSERT_GT(name->width(), 0);
    EXPECT_GE(name->height(), name->heightForWidth(name->width()));
}
