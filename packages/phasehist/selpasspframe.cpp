/*
 * Adds a colour row to the base passport picker and paints the swatch in that row. The constructor
 * finds the group box already present in the base frame, appends a line and the row to its layout,
 * and gives swatch and button the same tag. The swatch reports a click through its signal and
 * leaves its colour alone; setColor stores a new one and schedules the repaint.
 */
#include "selpasspframe.h"

#include "sxutils.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace phasehist {

TColorShape::TColorShape(QWidget *parent) : QWidget(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFixedSize(25, 25);
}

void TColorShape::setColor(int v)
{
    m_color = v;
    update();
}

void TColorShape::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor fill = isEnabled() ? sx::ColorFromWin(static_cast<quint32>(m_color))
                                    : palette().color(QPalette::Disabled, QPalette::Window);
    p.fillRect(rect(), fill);
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // A one-pixel outline reaches one pixel beyond the given width and height, so the 25-pixel
    // swatch is shrunk to 24 to keep its right and bottom edges.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TColorShape::mouseReleaseEvent(QMouseEvent *event)
{
    // A press dragged off the swatch before release does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit released(this);
    QWidget::mouseReleaseEvent(event);
}

} // namespace phasehist

TSelPasspFrame::TSelPasspFrame(ISXPasspSel *host, int tag, QWidget *parent)
    : TSelectPasspFrame(host, parent)
{
    auto *box = findChild<QGroupBox *>();
    auto *inner = box ? qobject_cast<QBoxLayout *>(box->layout()) : nullptr;
    QWidget *owner = box ? static_cast<QWidget *>(box) : this;
    auto *bevel = new QFrame(owner);
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    ColorLabel = new QLabel(QStringLiteral(" Цвет "), owner);
    ColorShape = new phasehist::TColorShape(owner);
    ColorShape->setTag(tag);
    ColorButton = new QPushButton(QStringLiteral("Изменить"), owner);
    ColorButton->setProperty("tag", tag);
    auto *row = new QHBoxLayout;
    row->addWidget(ColorLabel);
    row->addWidget(ColorShape);
    row->addStretch();
    row->addWidget(ColorButton);
    if (inner) {
        inner->addWidget(bevel);
        inner->addLayout(row);
    }
    setMinimumSize(minimumSizeHint());
}

void TSelPasspFrame::setCaption(const QString &caption)
{
    if (auto *box = findChild<QGroupBox *>())
        box->setTitle(caption);
}
