// The five passport windows on the demo project's passports, as the operator
// sees them: every text fits its control. Each window is also saved as a
// picture in the test's work folder.

#include "fakepasspsel.h"
#include "formanalogpassport.h"
#include "formdigitpassport.h"
#include "formpasspinfo.h"
#include "formpasspsel.h"
#include "passpfile.h"
#include "passprownav.h"
#include "selectpasspframe.h"

#include <QAbstractButton>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace scopix;

namespace {

// Texts that do not fit the control showing them.
QStringList CutTexts(QWidget *window)
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        // Asks whether the widget would show once the window does. Pages of a tab widget that are
        // not current are skipped here, so a caller has to switch tabs and check again.
        if (!w->isVisibleTo(window))
            continue;
        if (auto *l = qobject_cast<QLabel *>(w)) {
            if (l->text().isEmpty())
                continue;
            // A wrapping label may be narrow as long as it is high enough for its lines at the
            // present width; a label without wrapping needs the full width of its text.
            if (l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                              : l->width() < l->sizeHint().width())
                cut << l->text();
        } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            if (b->width() < b->minimumSizeHint().width() || b->height() < b->sizeHint().height())
                cut << b->text();
        } else if (auto *g = qobject_cast<QGroupBox *>(w)) {
            // A group box does not report a title that is cut, so the title is measured with the
            // box's own font plus 16 pixels to spare.
            if (g->width() < g->fontMetrics().horizontalAdvance(g->title()) + 16)
                cut << g->title();
        }
    }
    for (QTreeWidget *tree : window->findChildren<QTreeWidget *>()) {
        if (!tree->isVisibleTo(window))
            continue;
        int columns = 0;
        for (int c = 0; c < tree->columnCount(); ++c)
            columns += tree->columnWidth(c);
        // Columns wider than the viewport together would have to be scrolled sideways, even if
        // each text fits its own column.
        if (columns > tree->viewport()->width())
            cut << QStringLiteral("columns of ") + tree->headerItem()->text(0);
        const QFontMetrics fm(tree->font());
        for (QTreeWidgetItemIterator it(tree); *it; ++it) {
            const int indent = tree->visualItemRect(*it).x();
            for (int c = 0; c < tree->columnCount(); ++c) {
                // The first column also has to hold the indent, the icon and the check box, with
                // 20 pixels reckoned for each of the last two. A text 100 wide at indent 40 with
                // both needs 180; in another column it needs 100.
                const int need =
                    fm.horizontalAdvance((*it)->text(c)) +
                    (c == 0 ? indent + (!(*it)->icon(0).isNull() ? 20 : 0) +
                                  ((*it)->data(0, Qt::CheckStateRole).isValid() ? 20 : 0)
                            : 0);
                if (tree->columnWidth(c) < need)
                    cut << (*it)->text(c);
            }
        }
    }
    return cut;
}

void Save(QWidget *window, const QString &name)
{
    // Without the work folder in the environment no picture is written and the checks run just the
    // same.
    const QString dir = qEnvironmentVariable("SCOPIX_TEST_WORK");
    if (!dir.isEmpty())
        window->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

// The host's passport information over the demo store.
class DemoPasspSel : public FakePasspSel
{
public:
    explicit DemoPasspSel(const TPasspStore &store) : m_store(store) {}
    bool GetPasspInfo(const TPasspHead &head, TPasspInfo *info) override
    {
        const TConnectInfo *g = m_store.GetConnectInfoByID(head.GroupID);
        // The cast to the base gives both branches of the conditional one common pointer type; the
        // discrete pointer then converts by itself.
        const TParentPassp *p = head.PasspType == PasspTypeAnalog
                                    ? static_cast<const TParentPassp *>(
                                          m_store.GetAnalogPassp(head.GroupID, head.passpID()))
                                    : m_store.GetDigitPassp(head.GroupID, head.passpID());
        if (!g || !p)
            return false;
        info->PasspTypeName = head.PasspType == PasspTypeAnalog ? QStringLiteral("аналоговый")
                                                                : QStringLiteral("дискретный");
        info->Cipher = p->PasspCipher;
        info->PasspName = p->PasspName;
        info->GroupName = g->Name;
        return true;
    }

private:
    // Held by reference, so the store has to outlive this host.
    const TPasspStore &m_store;
};

class DemoWindows : public ::testing::Test
{
protected:
    // Picks the passports to show from whatever the demo file holds. A failed ASSERT here keeps
    // the test body from running, so the body may dereference both heads.
    void SetUp() override
    {
        LoadPassportFile(store, PasspFilePath(qEnvironmentVariable("DEMO_PASSPORTS")));
        ASSERT_GT(store.ConnectInfoCount(), 0);
        for (const auto &g : store.groups()) {
            // The analog head stays with the first group that has an analog passport, while the
            // discrete one moves on to the last group that has a discrete passport.
            if (!analog && !g->AnalogPassportsList.empty())
                analog = TPasspHead::make(0, PasspTypeAnalog, g->Id, g->AnalogPassportsList[0]->ID);
            if (!g->DigitPassportsList.empty())
                digit = TPasspHead::make(0, PasspTypeDigit, g->Id, g->DigitPassportsList[0]->ID);
        }
        ASSERT_TRUE(analog.has_value());
        ASSERT_TRUE(digit.has_value());
    }
    // Events are processed after show so that the layout is settled before anything is measured.
    // The check is an EXPECT, so the picture is saved and the remaining windows are still visited
    // when a text is cut.
    void Check(QWidget *window, const QString &name)
    {
        window->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(CutTexts(window), QStringList()) << name.toStdString();
        Save(window, name);
    }

    TPasspStore store;
    std::optional<TPasspHead> analog, digit;
};

TEST_F(DemoWindows, NothingIsCutOff)
{
    for (const bool multi : {false, true}) {
        // The dialog keeps a pointer to this head, so it is declared before the dialog and
        // destroyed after it.
        TPasspHead current = multi ? *digit : *analog;
        TFormPasspSel d(store);
        d.SetCurrentHead(&current);
        d.SetMultiSelect(multi);
        d.show();
        // The tree is filled by a timer after the window appears; measuring earlier would find an
        // empty tree and prove nothing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.Filled(); }, 2000));
        Check(&d, multi ? QStringLiteral("passpsel-checks") : QStringLiteral("passpsel"));
    }
    for (const auto &[head, name] : {std::pair{*analog, QStringLiteral("passpinfo-analog")},
                                     std::pair{*digit, QStringLiteral("passpinfo-discrete")}}) {
        TFormPasspInfo *info = ShowPasspInfoForm(store, head, QPoint(0, 0));
        Check(info, name);
        ClosePasspInfoForm();
    }
    {
        DemoPasspSel host(store);
        TSelectPasspFrame frame(&host);
        frame.SetPasspHead(*analog);
        // As an owner's dialog lays it out.
        frame.resize(frame.sizeHint().expandedTo(QSize(170, 103)));
        Check(&frame, QStringLiteral("passpframe"));
    }
    // The passport forms below receive its address, so it is declared outside their blocks and
    // outlives them.
    NullPasspRowNavigator nav;
    {
        TFormAnalogPassport e(store, analog->GroupID,
                              store.GetAnalogPassp(analog->GroupID, analog->passpID()), 0, &nav);
        Check(&e, QStringLiteral("analogpassport-general"));
        auto *tabs = e.findChild<QTabWidget *>();
        // The second page was hidden during the first check and is measured only after it becomes
        // current.
        tabs->setCurrentIndex(1);
        Check(&e, QStringLiteral("analogpassport-more"));
    }
    {
        TFormDigitPassport e(store, digit->GroupID,
                             store.GetDigitPassp(digit->GroupID, digit->passpID()), 0, &nav);
        Check(&e, QStringLiteral("digitpassport"));
    }
}

} // namespace
