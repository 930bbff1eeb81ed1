/*
 * Checks two adapters against the things they wrap: the edit selection over a designer selection,
 * and the text clipboard over the system one. Both tests make changes through the adapter and then
 * compare its view with the wrapped object's.
 */
#include "editfixture.h"

#include "qtgtest.h"

#include <QApplication>
#include <QClipboard>

using namespace scopix;

using namespace etest;
using namespace scopix::edit;

namespace {

TEST(EditSeams, DesignerSelectionLeavesTheRootOutAndDeselectsByControl)
{
    QWidget root;
    QWidget a(&root), b(&root);
    scopix::DesignerSelection designer([](const QWidget *) { return true; },
                                       [&] {
                                           return QList<QWidget *>({&root, &a, &b});
                                       });
    int changes = 0;
    designer.setChangedHandler([&] { ++changes; });
    // The filter hides root from the edit commands, while the designer itself still holds it.
    TDesignerEditSelection selection(designer, [&](const QWidget *w) { return w != &root; });

    // Selecting all and dropping one control fall within one bracket, so a single change is
    // reported.
    selection.BeginUpdate();
    selection.SelectAll();
    selection.Deselect(&a);
    selection.EndUpdate();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(designer.items(), QList<QWidget *>({&root, &b}));
    EXPECT_EQ(selection.Controls(), QList<QWidget *>({&b}));
    selection.Deselect(&a); // not selected: nothing
    EXPECT_EQ(changes, 1);
}

TEST(EditSeams, SystemClipboardReportsEachChange)
{
    TSystemClipboard clipboard;
    QSignalSpy changed(&clipboard, &TTextClipboard::Changed);
    clipboard.SetText(MnemoObjectsMarker);
    EXPECT_EQ(clipboard.Text(), MnemoObjectsMarker);
    // This change bypasses the adapter, yet must be reported too, which makes two signals in all.
    QGuiApplication::clipboard()->setText(QStringLiteral("other"));
    EXPECT_EQ(clipboard.Text(), QStringLiteral("other"));
    EXPECT_EQ(changed.count(), 2);
}

} // namespace
