#include "sxforms.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace sx {

QRect BringRectToDisplay(const QRect &frame, const QRect &available)
{
    QRect r = frame;
    if (r.right() > available.right())
        r.moveRight(available.right());
    if (r.bottom() > available.bottom())
        r.moveBottom(available.bottom());
    if (r.left() < available.left())
        r.moveLeft(available.left());
    if (r.top() < available.top())
        r.moveTop(available.top());
    return r;
}

} // namespace sx

void BringFormToDisplay(QWidget *Form)
{
    if (!Form)
        return;
    const QRect frame = Form->frameGeometry();
    QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = Form->screen();
    if (!screen)
        return;
    const QRect moved = sx::BringRectToDisplay(frame, screen->availableGeometry());
    if (moved.topLeft() != frame.topLeft())
        Form->move(Form->pos() + (moved.topLeft() - frame.topLeft()));
}

int GetLocalStationID(const QString &)
{
    return 0;
}

void FillStationsList(const QString &ProjectFile, QStringList &List)
{
    List = {QString::number(GetLocalStationID(ProjectFile))};
}
