/*
 * Shows a server's tags as a tree with check boxes and lets the user pick leaves one by one or by
 * type. The server is read on the first show, and the resulting nodes are copied into tree items
 * whose data roles carry the item ID, the type code and a leaf mark. From then on the tree items
 * are the only record of the selection: counts, the OK button and the returned list are all worked
 * out from them. The window size and column widths are taken from the shared state on creation and
 * written back on closing.
 */
#include "tagbrowser.h"

#include "messages.h"
#include "passpicons.h"
#include "passpwindowstate.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace scopix {

TFormTreeTagOPC::TFormTreeTagOPC(scopix::opcclient::TOPCClient &client, const QString &serverText,
                                 QWidget *parent)
    : QDialog(parent), m_client(client), m_serverText(serverText)
{
    setWindowTitle(QStringLiteral("Добавление паспортов"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setMinimumSize(530, 404);
    ApplyDialogBehaviour(this);

    m_header = new QLabel;
    m_header->setFrameShape(QFrame::StyledPanel);
    m_header->setMargin(4);
    m_tree = new QTreeWidget;
    m_tree->setHeaderLabels({QStringLiteral("Дерево тегов"), QStringLiteral("Типы тегов")});
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *group = new QGroupBox(QStringLiteral(" Выделить\\Снять все "));
    const auto toggle = [](int image, const QString &tip) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setIcon(TagIcon(image));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(tip);
        return b;
    };
    m_analog = toggle(TagImageNumber, QStringLiteral("Аналоговые теги"));
    m_boolean = toggle(TagImageBoolean, QStringLiteral("Дискретные теги"));
    m_other = toggle(TagImageOther, QStringLiteral("Прочие теги"));
    auto *groupLayout = new QHBoxLayout(group);
    groupLayout->addWidget(m_analog);
    groupLayout->addWidget(m_boolean);
    groupLayout->addWidget(m_other);

    m_ok = new QPushButton(QStringLiteral("OK"));
    // Stays disabled until updateCount() finds at least one checked leaf.
    m_ok->setEnabled(false);
    auto *cancel = new QPushButton(QStringLiteral("Отмена"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(group);
    bottom->addStretch(1);
    bottom->addWidget(m_ok, 0, Qt::AlignBottom);
    bottom->addWidget(cancel, 0, Qt::AlignBottom);

    m_status = new QStatusBar;
    m_status->setSizeGripEnabled(false);
    m_total = new QLabel;
    m_total->setMinimumWidth(200);
    m_checked = new QLabel;
    m_checked->setMinimumWidth(300);
    m_status->addWidget(m_total);
    m_status->addWidget(m_checked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_header);
    layout->addWidget(m_tree, 1);
    layout->addLayout(bottom);
    layout->addWidget(m_status);

    // Any item change leads to a full recount, so bulk changes to the tree block its signals
    // first.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this] { updateCount(); });
    for (QToolButton *b : {m_analog, m_boolean, m_other})
        connect(b, &QToolButton::toggled, this, [this, b](bool on) { toggleType(b, on); });

    const TTagBrowserSizes &sizes = TagBrowserSizes();
    resize(sizes.Width, sizes.Height);
    m_tree->setColumnWidth(0, sizes.ColumnWidths[0]);
    m_tree->setColumnWidth(1, sizes.ColumnWidths[1]);
    m_header->setText(TagBrowserHeader(m_serverText));
}

void TFormTreeTagOPC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event each time the window appears, for instance after being hidden, but the
    // server is to be read only once.
    if (!m_browsed) {
        // Set before the call because browse() can open a message box, which runs its own event
        // loop while this function is still active.
        m_browsed = true;
        browse();
    }
}

// QDialog's accept() and reject() both end here, so the sizes are remembered after OK and after
// cancelling alike.
void TFormTreeTagOPC::done(int result)
{
    TTagBrowserSizes &sizes = TagBrowserSizes();
    sizes.Width = width();
    sizes.Height = height();
    sizes.ColumnWidths = {m_tree->columnWidth(0), m_tree->columnWidth(1)};
    QDialog::done(result);
}

void TFormTreeTagOPC::browse()
{
    // Also set here, so a direct call before the first show is not followed by a second read.
    m_browsed = true;
    const TTagBrowseResult result = BrowseServerTags(m_client, m_serverText, &m_log);
    // The tree stays empty and no message appears here; the reason is left in m_log.
    if (!result.Connected)
        return;
    // Filled before Ok is tested, so the nodes read before a fault are still shown. In that case
    // the return below skips the expansion and the totals.
    fill(result.Roots);
    if (!result.Ok) {
        scopix::Ask(QStringLiteral("Ошибка!"),
                    QStringLiteral("Ошибка при просмотре адресного пространства OPC-сервера!"),
                    QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        m_tree->topLevelItem(i)->setExpanded(true);
    m_total->setText(QStringLiteral(" Всего тегов: %1").arg(leafCount()));
    m_checked->setText(QStringLiteral(" Выделенных тегов: %1").arg(0));
}

void TFormTreeTagOPC::fill(const std::vector<TTagNode> &roots)
{
    // Without the block, each text or check state set on a new item would emit itemChanged and
    // start a recount of the half-built tree.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    for (const TTagNode &node : roots)
        addNode(nullptr, node);
}

void TFormTreeTagOPC::addNode(QTreeWidgetItem *parent, const TTagNode &node)
{
    // A null parent makes the item a top-level one; the tree owns the items in either case.
    auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    item->setText(0, node.Text);
    item->setIcon(0, TagIcon(node.Image));
    item->setCheckState(0, Qt::Unchecked);
    if (node.Branch) {
        // Qt keeps a branch's box checked, unchecked or grayed after its children.
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (const TTagNode &child : node.Children)
            addNode(item, child);
        return;
    }
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setText(1, node.TypeText);
    item->setData(0, ItemIDRole, node.ItemID);
    item->setData(0, TypeCodeRole, node.TypeCode);
    // Branches do not get this role, and a missing value reads as false, which is how the loops
    // below pass over them.
    item->setData(0, LeafRole, true);
}

QList<TCheckedTag> TFormTreeTagOPC::checkedLeaves() const
{
    QList<TCheckedTag> out;
    // The iterator also visits items under collapsed branches. A checked branch is not listed
    // itself: with three checked leaves below it, the list has three entries.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        if ((*it)->data(0, LeafRole).toBool() && (*it)->checkState(0) == Qt::Checked)
            out.append({(*it)->text(0), (*it)->data(0, ItemIDRole).toString(),
                        (*it)->data(0, TypeCodeRole).toInt()});
    return out;
}

int TFormTreeTagOPC::leafCount() const
{
    int n = 0;
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
        n += (*it)->data(0, LeafRole).toBool() ? 1 : 0;
    return n;
}

int TFormTreeTagOPC::checkedCount() const
{
    // Counted from the same list that callers receive, so the number and the selection cannot
    // disagree.
    return int(checkedLeaves().size());
}

QString TFormTreeTagOPC::totalText() const
{
    return m_total->text();
}

QString TFormTreeTagOPC::checkedText() const
{
    return m_checked->text();
}

// Sets every leaf of the button's type group to the button's state and leaves the other groups
// alone. Releasing the button therefore also clears leaves of that group that were ticked by hand.
void TFormTreeTagOPC::toggleType(QToolButton *button, bool pressed)
{
    const auto matches = [&](int code) {
        if (button == m_analog)
            return IsAnalogTagType(code);
        if (button == m_boolean)
            return IsBooleanTagType(code);
        // The third button takes what the other two do not: code 8 or the unknown code 0, for
        // example.
        return !IsAnalogTagType(code) && !IsBooleanTagType(code);
    };
    {
        // One count at the end instead of one per leaf.
        const QSignalBlocker block(m_tree);
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if ((*it)->data(0, LeafRole).toBool() && matches((*it)->data(0, TypeCodeRole).toInt()))
                (*it)->setCheckState(0, pressed ? Qt::Checked : Qt::Unchecked);
    }
    m_tree->viewport()->update();
    // Called directly because the blocked signals did not trigger it; without it the label and the
    // OK button would keep their old state.
    updateCount();
}

void TFormTreeTagOPC::updateCount()
{
    const int n = checkedCount();
    m_checked->setText(QStringLiteral(" Выделено тегов: %1").arg(n));
    m_ok->setEnabled(n > 0);
}

} // namespace scopix
