/*
 * Runs the passport information window through its life: shown over the fixture's store, replaced
 * by a second one, put into its error state and closed. The tests reach the window through the
 * show, open and close functions, which deal with one current window at a time. Deletion is
 * deferred, so a test that wants to see a window gone holds a QPointer to it and flushes the
 * pending deletions first.
 */
#include "formpasspinfo.h"
#include "passptexts.h"
#include "storefixture.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// No event loop runs in a test body, so objects waiting for a deferred deletion would stay alive;
// this delivers those events at once, for whichever object they were posted.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PasspInfoFormTest, ShowsTheRowsAndFitsItsHeight)
{
    StoreFixture f;
    const TPasspHead head = TPasspHead::make(0, PasspTypeAnalog, 1, 1);
    TFormPasspInfo *form = ShowPasspInfoForm(f.store, head, QPoint(40, 50));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Информация о паспорте"));
    EXPECT_TRUE(form->windowFlags() & Qt::Tool);
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(form->ErrorState());
    // The expected rows come from the same function that supplies the texts, so this compares the
    // display with the rows and leaves their wording to the tests of that function.
    const TPasspInfoRows rows = *PasspInfoRows(f.store, head);
    ASSERT_EQ(form->List()->topLevelItemCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(form->List()->topLevelItem(i)->text(0), rows[i].first);
        EXPECT_EQ(form->List()->topLevelItem(i)->text(1), rows[i].second);
    }
    // Equal limits mean that the height is fixed.
    EXPECT_EQ(form->minimumHeight(), form->maximumHeight());
    // Every row is visible: the last one ends inside the list.
    QTreeWidgetItem *last = form->List()->topLevelItem(rows.size() - 1);
    EXPECT_LE(form->List()->visualItemRect(last).bottom(), form->List()->viewport()->height());

    // A second window replaces the first.
    QPointer<TFormPasspInfo> first = form;
    TFormPasspInfo *second =
        ShowPasspInfoForm(f.store, TPasspHead::make(0, PasspTypeDigit, 1, 1), QPoint(0, 0));
    FlushDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(OpenPasspInfoForm(), second);
    ClosePasspInfoForm();
    EXPECT_EQ(OpenPasspInfoForm(), nullptr);
}

TEST(PasspInfoFormTest, BelongsToTheModalDialogOpenAtTheTime)
{
    StoreFixture f;
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    // Makes sure the dialog really is the active modal widget, as the parent expected below
    // depends on it.
    ASSERT_EQ(QApplication::activeModalWidget(), &dialog);
    TFormPasspInfo *form =
        ShowPasspInfoForm(f.store, TPasspHead::make(0, PasspTypeAnalog, 1, 1), QPoint(0, 0));
    EXPECT_EQ(form->parentWidget(), &dialog);
    ClosePasspInfoForm();
}

TEST(PasspInfoFormTest, ErrorStateForAnUnknownPassport)
{
    StoreFixture f;
    // Group 1 exists but has no passport 99, so the window has no rows to show.
    TFormPasspInfo *form =
        ShowPasspInfoForm(f.store, TPasspHead::make(0, PasspTypeAnalog, 1, 99), QPoint(0, 0));
    EXPECT_TRUE(form->ErrorState());
    EXPECT_EQ(form->ErrorLabel()->text(),
              QStringLiteral("Невозможно получить информацию о данном паспорте"));
    EXPECT_EQ(form->ErrorLabel()->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_GE(form->minimumHeight(), 100);
    ClosePasspInfoForm();
}

TEST(PasspInfoFormTest, ClosesOnEscAndOnDeactivation)
{
    StoreFixture f;
    const TPasspHead head = TPasspHead::make(0, PasspTypeDigit, 2, 3);
    {
        QPointer<TFormPasspInfo> form = ShowPasspInfoForm(f.store, head, QPoint(0, 0));
        QTest::keyClick(form.data(), Qt::Key_Escape);
        FlushDeletes();
        EXPECT_TRUE(form.isNull());
        EXPECT_EQ(OpenPasspInfoForm(), nullptr);
    }
    {
        QPointer<TFormPasspInfo> form = ShowPasspInfoForm(f.store, head, QPoint(0, 0));
        QWidget other;
        other.show();
        other.activateWindow();
        // The platform may not move the focus by itself: tell the window.
        QEvent deactivate(QEvent::ActivationChange);
        // If the platform did move the focus, the window may already be gone, hence the test of
        // the pointer. The event is sent only while the window is inactive, since the same event
        // type also reports activation.
        if (form && !form->isActiveWindow())
            QCoreApplication::sendEvent(form.data(), &deactivate);
        FlushDeletes();
        EXPECT_TRUE(form.isNull());
    }
}

} // namespace
