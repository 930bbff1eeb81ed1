/*
 * Lets the user pick passports from a tree of kinds, groups and passports: one by its current row
 * or, in multi mode, several by check boxes. The tree is filled from the store shortly after the
 * first show. Row changes then update m_selection, check changes update m_checked, and these
 * decide when OK is enabled. accept() turns them into the result list, while reject() empties it.
 */
#include "formpasspsel.h"

#include "formpasspinfo.h"
#include "messages.h"
#include "passpstore.h"
#include "passptexts.h"
#include "sxforms.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace scopix {

namespace {

// All are stored in column 0. The two IDs sit on passport items and the kind only on the roots, so
// HeadOf() has to climb the tree to put a head together.
enum : int {
    GroupIdRole = Qt::UserRole,
    PasspIdRole = Qt::UserRole + 1,
    KindRole = Qt::UserRole + 2,
    CountedRole = Qt::UserRole + 3, // a passport counted as checked
};

// The tree's image list: analog root, discrete root, group.
QIcon TreeImage(int index)
{
    static const QStyle::StandardPixmap images[] = {
        QStyle::SP_FileDialogDetailedView, QStyle::SP_FileDialogListView, QStyle::SP_DirIcon};
    return QApplication::style()->standardIcon(images[index]);
}

// Gives 0 for a kind root, 1 for a group and 2 for a passport; the handlers use it to tell
// passports from the rest.
int Level(const QTreeWidgetItem *item)
{
    int level = 0;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

} // namespace

TStatusPanel::TStatusPanel(QWidget *parent) : QLabel(parent)
{
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    setMinimumWidth(60);
}

TFormPasspSel::TFormPasspSel(const TPasspStore &store, QWidget *parent)
    : QDialog(parent), m_store(store), m_tree(new QTreeWidget(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Отмена"), this)),
      m_info(new QPushButton(QStringLiteral("Информация"), this))
{
    setWindowTitle(QStringLiteral("Выбор паспорта"));
    resize(640, 480);
    m_tree->setColumnCount(6);
    m_tree->setHeaderLabels({QStringLiteral("Наименование"), QStringLiteral("Идентификатор"),
                             QStringLiteral("Шифр"), QStringLiteral("Доступ"),
                             QStringLiteral("Чтение"), QStringLiteral("Запись")});
    m_tree->header()->setStretchLastSection(false);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);

    // Both stay off until a passport is current or, for OK in multi mode, checked.
    m_ok->setEnabled(false);
    m_info->setEnabled(false);
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_info);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    auto *status = new QStatusBar(this);
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new TStatusPanel(status);
        // The outer panels share the spare width; the middle one has stretch 0.
        status->addWidget(m_panels[i], i == 1 ? 0 : 1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree);
    layout->addLayout(buttons);
    layout->addWidget(status);
    layout->setContentsMargins(6, 6, 6, 0);

    connect(m_ok, &QPushButton::clicked, this, &TFormPasspSel::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TFormPasspSel::reject);
    connect(m_info, &QPushButton::clicked, this, &TFormPasspSel::InfoClick);
    // The lambda takes just the new current item and drops the previous one that the signal also
    // carries.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { CurrentItemChanged(item); });
    connect(m_tree, &QTreeWidget::itemChanged, this, &TFormPasspSel::ItemChanged);
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem *item) { ItemDoubleClicked(item); });

    sx::ApplyDialogTransparency(this);
    DragByFreePoint(this);
}

TFormPasspSel::~TFormPasspSel() = default;

// The index must be 0 to 2; it isn't checked.
QString TFormPasspSel::PanelText(int index) const
{
    return m_panels[index]->text();
}

void TFormPasspSel::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_filled)
        return;
    m_selection = TPasspHead();
    // Filled once the window is on the screen, so a large store shows the frame at once.
    QTimer::singleShot(1, this, [this] {
        if (!m_filled)
            FillTree();
    });
}

QTreeWidgetItem *TFormPasspSel::AddPasspItem(QTreeWidgetItem *group, int groupId, int passpId,
                                             const TPasspTreeColumns &c)
{
    auto *item = new QTreeWidgetItem(group, {c.Name, c.ID, c.Cipher, c.Mode, c.Read, c.Write});
    item->setData(0, GroupIdRole, groupId);
    item->setData(0, PasspIdRole, passpId);
    if (m_multi) {
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // The check box appears only once a check state is set; the flag alone doesn't draw it.
        item->setCheckState(0, Qt::Unchecked);
    }
    return item;
}

// Rebuilds the whole tree, then sizes the columns, sets the counters and goes to the current
// passport if it is found. The m_filled flag goes up first, so a later show doesn't fill again.
void TFormPasspSel::FillTree()
{
    m_filled = true;
    // Every setData() and setCheckState() below would otherwise run ItemChanged() for items that
    // are still being built.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    m_checked = 0;
    const auto root = [this](const QString &text, int image, int kind) {
        auto *item = new QTreeWidgetItem(m_tree, {text});
        item->setIcon(0, TreeImage(image));
        item->setData(0, KindRole, kind);
        if (m_multi) {
            // With auto-tristate, checking a root or group checks all its children, and its own
            // box follows their states.
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            item->setCheckState(0, Qt::Unchecked);
        }
        item->setExpanded(true);
        return item;
    };
    // Filter 0 shows both kinds, 1 only analog and 2 only discrete passports; a null root makes
    // the loop below skip that kind.
    QTreeWidgetItem *analog = (m_filter == 0 || m_filter == 1)
                                  ? root(QStringLiteral("Аналоговые"), 0, PasspTypeAnalog)
                                  : nullptr;
    QTreeWidgetItem *digit = (m_filter == 0 || m_filter == 2)
                                 ? root(QStringLiteral("Дискретные"), 1, PasspTypeDigit)
                                 : nullptr;
    const TPasspHead current = m_current ? *m_current : TPasspHead();
    const int currentIndex = m_store.IndexOfConnectInfo(current.GroupID);
    // If the current passport's group isn't in the store, currentIndex is -1 and g falls back to
    // 0. The first group of that kind is then expanded, but nothing gets selected, since i never
    // equals -1.
    const int g = currentIndex < 0 ? 0 : currentIndex;

    const auto groupItem = [this](QTreeWidgetItem *parent, const QString &text) {
        auto *item = new QTreeWidgetItem(parent, {text});
        item->setIcon(0, TreeImage(2));
        if (m_multi) {
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
            item->setCheckState(0, Qt::Unchecked);
        }
        return item;
    };
    QTreeWidgetItem *select = nullptr;
    int total = 0;
    for (int i = 0; i < m_store.ConnectInfoCount(); ++i) {
        const TConnectInfo *group = m_store.GetConnectInfo(i);
        if (!group) {
            scopix::Ask(QStringLiteral("Ошибка"), QStringLiteral("Не найдена группа"),
                        QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
            // Filling stops here, and the groups added so far stay in the tree.
            break;
        }
        // One group's passports of one kind; the group holding the current
        // passport's kind is expanded.
        const auto fill = [&](QTreeWidgetItem *parent, const QString &text, const auto &list,
                              int kind) {
            QTreeWidgetItem *gi = groupItem(parent, text);
            for (const auto &p : list) {
                QTreeWidgetItem *item = AddPasspItem(gi, group->Id, p->ID, PasspTreeColumns(*p));
                ++total;
                // Passport IDs are compared only within the right kind and group, because the same
                // number may occur in others.
                if (current.PasspType == kind && i == currentIndex && p->ID == current.passpID())
                    select = item;
            }
            if (current.PasspType == kind && i == g)
                gi->setExpanded(true);
        };
        if (analog)
            fill(analog, group->Name + QStringLiteral("   [") + group->OPCServer + QLatin1Char(']'),
                 group->AnalogPassportsList, PasspTypeAnalog);
        if (digit)
            fill(digit, group->Name, group->DigitPassportsList, PasspTypeDigit);
    }
    int columns = 0;
    for (int c = 0; c < m_tree->columnCount(); ++c) {
        m_tree->resizeColumnToContents(c);
        columns += m_tree->columnWidth(c);
    }
    // Wide enough to show every column, as far as the screen allows.
    const int missing =
        columns + m_tree->verticalScrollBar()->sizeHint().width() + 4 - m_tree->viewport()->width();
    if (missing > 0) {
        int w = width() + missing;
        if (const QScreen *s = screen())
            w = qMin(w, s->availableGeometry().width());
        resize(w, height());
    }
    m_panels[0]->setText(QStringLiteral(" Всего тегов: ") + QString::number(total));
    m_panels[2]->setText(QStringLiteral(" Выделенных тегов: ") + QString::number(0));

    // The group exists but the tree shows no such passport, so the head behind m_current is reset
    // to undefined. If the group itself isn't found, the head is left as it is.
    if (current.GroupID != 0 && currentIndex >= 0) {
        if (!select && m_current)
            *m_current = TPasspHead();
    }
    m_tree->setFocus();
    if (select) {
        m_tree->setCurrentItem(select);
        m_tree->scrollToItem(select);
    }
    // The signals were blocked while filling; the selection speaks once here.
    if (select)
        CurrentItemChanged(select);
}

// Valid for passport items only: it goes up two parents without a check, and a root or group item
// would lead to a null pointer. The station is always 0.
TPasspHead TFormPasspSel::HeadOf(const QTreeWidgetItem *item) const
{
    const QTreeWidgetItem *root = item->parent()->parent();
    return TPasspHead::make(0, static_cast<std::uint8_t>(root->data(0, KindRole).toInt()),
                            static_cast<std::uint8_t>(item->data(0, GroupIdRole).toInt()),
                            static_cast<std::uint16_t>(item->data(0, PasspIdRole).toInt()));
}

void TFormPasspSel::CurrentItemChanged(QTreeWidgetItem *item)
{
    const bool passp = item && Level(item) == 2;
    // On a root, a group or no item at all the selection becomes undefined, which InfoClick() and
    // accept() test for.
    m_selection = passp ? HeadOf(item) : TPasspHead();
    m_info->setEnabled(passp);
    // In multi mode the OK button and the count follow the check boxes, not the current row.
    if (m_multi)
        return;
    m_ok->setEnabled(passp);
    m_panels[2]->setText(QStringLiteral(" Выбрано: ") + QString::number(passp ? 1 : 0));
}

// Walks the whole tree, collapsed branches included, so the passports come in display order.
QList<QTreeWidgetItem *> TFormPasspSel::PasspItems() const
{
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if (Level(*it) == 2)
            items << *it;
    return items;
}

void TFormPasspSel::ItemChanged(QTreeWidgetItem *item, int column)
{
    // Roots and groups report changes too, but counting them would add to the number of passports.
    if (!m_multi || column != 0 || Level(item) != 2)
        return;
    // Counted as the passports change, so checking a root of thousands stays linear.
    const bool checked = item->checkState(0) == Qt::Checked;
    // The signal comes for any change of the item, not just its check box. CountedRole records
    // whether the item is already in m_checked, so nothing is counted twice: checking a group of
    // three brings three calls and takes the count from 0 to 3.
    if (checked == item->data(0, CountedRole).toBool())
        return;
    {
        // Storing the mark is itself an item change and would call this handler again.
        const QSignalBlocker block(m_tree);
        item->setData(0, CountedRole, checked);
    }
    m_checked += checked ? 1 : -1;
    m_panels[2]->setText(QStringLiteral(" Выделено тегов: ") + QString::number(m_checked));
    m_ok->setEnabled(m_checked > 0);
}

void TFormPasspSel::ItemDoubleClicked(QTreeWidgetItem *item)
{
    // Only what "OK" would do, and only when it may.
    if (item && Level(item) == 2 && m_ok->isEnabled())
        accept();
}

void TFormPasspSel::InfoClick()
{
    // Closed before the test, so that asking without a passport selected leaves no outdated window
    // behind.
    ClosePasspInfoForm();
    if (m_selection.isUndefined())
        return;
    // Owned by this dialog, the window stays usable while the dialog is modal; it opens just below
    // the button.
    ShowPasspInfoForm(m_store, m_selection, m_info->mapToGlobal(QPoint(0, m_info->height())), this);
}

// Builds the result from the checked passports in multi mode and from the current one otherwise.
// It is cleared first, so accepting twice doesn't double the entries.
void TFormPasspSel::accept()
{
    m_result.clear();
    if (m_multi) {
        for (const QTreeWidgetItem *item : PasspItems())
            if (item->checkState(0) == Qt::Checked)
                m_result << HeadOf(item);
    } else if (!m_selection.isUndefined()) {
        m_result << m_selection;
    }
    ClosePasspInfoForm();
    QDialog::accept();
}

// Esc and the title bar's close button end up here as well, through QDialog. Selection and result
// are emptied, so a caller that reads them after a cancel finds nothing.
void TFormPasspSel::reject()
{
    ClosePasspInfoForm();
    m_selection = TPasspHead();
    m_result.clear();
    QDialog::reject();
}

} // namespace scopix
