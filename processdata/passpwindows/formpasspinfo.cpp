/*
 * Shows one passport's details as a two-column list, in a window of which the program holds one at
 * a time. ShowPasspInfoForm() removes the open window and creates the next; the rows are read from
 * the store when the window is first shown, and a red message replaces the list if there are none
 * to be had. The window deletes itself on closing, and the guarded pointer g_infoForm then turns
 * null.
 */
#include "formpasspinfo.h"

#include "passpstore.h"
#include "passptexts.h"
#include "sxforms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace scopix {

namespace {
// A QPointer, because the window can vanish without ClosePasspInfoForm(): it deletes itself when
// closed, and its parent deletes it too.
QPointer<TFormPasspInfo> g_infoForm;
}

// Keeps a reference to the store and reads it only on first show, so the store must outlive the
// window.
TFormPasspInfo::TFormPasspInfo(const TPasspStore &store, const TPasspHead &head, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_store(store), m_head(head), m_list(new QTreeWidget(this)),
      m_error(new QLabel(QStringLiteral("Невозможно получить информацию о данном паспорте"), this))
{
    setWindowTitle(QStringLiteral("Информация о паспорте"));
    setAttribute(Qt::WA_DeleteOnClose);
    setSizeGripEnabled(false);
    m_list->setColumnCount(2);
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_error->setPalette(red);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setWordWrap(true);
    m_error->hide();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    layout->addWidget(m_error);
    sx::ApplyDialogTransparency(this);
}

bool TFormPasspInfo::ErrorState() const
{
    // isHidden() reports an explicit hide(), so the answer doesn't depend on whether the window
    // itself is on the screen.
    return m_list->isHidden() && !m_error->isHidden();
}

void TFormPasspInfo::showEvent(QShowEvent *event)
{
    // Show events can come more than once; a second Fill() would append every row again.
    if (!m_filled) {
        m_filled = true;
        Fill();
    }
    QDialog::showEvent(event);
}

void TFormPasspInfo::Fill()
{
    const std::optional<TPasspInfoRows> rows = PasspInfoRows(m_store, m_head);
    if (!rows) {
        m_list->hide();
        m_error->show();
        setMinimumHeight(100);
        resize(qMax(width(), m_error->sizeHint().width() + 40), qMax(height(), 100));
        return;
    }
    for (const TPasspInfoRow &row : *rows)
        new QTreeWidgetItem(m_list, {row.first, row.second});
    // Wide enough for both columns, so no text is cut.
    m_list->resizeColumnToContents(0);
    m_list->resizeColumnToContents(1);
    const int columns = m_list->columnWidth(0) + m_list->columnWidth(1) + 24;
    resize(qMax(width(), columns + 2 * m_list->frameWidth() + 8), height());
    FitHeight();
}

void TFormPasspInfo::FitHeight()
{
    ensurePolished();
    // The list's geometry is read below, so the pending layout has to be applied first.
    layout()->activate();
    QTreeWidgetItem *last = m_list->topLevelItem(m_list->topLevelItemCount() - 1);
    if (!last)
        return;
    // The row's bottom in the list's own coordinates, then what lies around the list.
    const int rowBottom =
        m_list->viewport()->mapTo(m_list, m_list->visualItemRect(last).bottomLeft()).y();
    const int around = frameGeometry().height() - m_list->height();
    // With the last row ending at 200 and 40 pixels around the list, the height is 200 + 40 + 30 =
    // 270. A screen 1080 high caps it at 1060, and the list then scrolls.
    int h = rowBottom + around + 30;
    if (const QScreen *s = screen())
        h = qMin(h, s->geometry().height() - 20);
    // Equal limits fix the height, while the width can still be changed.
    setMinimumHeight(h);
    setMaximumHeight(h);
    resize(width(), h);
}

void TFormPasspInfo::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // This event also arrives when the window gains activation, hence the isActiveWindow() test.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        close();
}

void TFormPasspInfo::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

TFormPasspInfo *ShowPasspInfoForm(const TPasspStore &store, const TPasspHead &head,
                                  const QPoint &topLeft, QWidget *owner)
{
    ClosePasspInfoForm();
    // Asked for from inside a modal dialog, the window must belong to it, or
    // the dialog's modality would block it.
    if (!owner)
        owner = QApplication::activeModalWidget();
    g_infoForm = new TFormPasspInfo(store, head, owner);
    g_infoForm->move(topLeft);
    g_infoForm->show();
    g_infoForm->raise();
    g_infoForm->activateWindow();
    return g_infoForm;
}

void ClosePasspInfoForm()
{
    if (g_infoForm) {
        TFormPasspInfo *form = g_infoForm;
        // Cleared before the delete, so code that runs during destruction finds no open window.
        g_infoForm = nullptr;
        delete form;
    }
}

TFormPasspInfo *OpenPasspInfoForm()
{
    return g_infoForm;
}

} // namespace scopix
