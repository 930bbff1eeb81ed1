#pragma once

// The texts of the frame's commands for the state they show: the hints of
// the visibility actions, the full-screen command and the stored show command.

#include <QString>
#include <QStringList>
#include <Qt>

namespace scopix {

// The hint of a visibility action when its part is shown or hidden; empty
// for a name that is not one of them.
QString VisibilityHint(const QString &action, bool shown);
// The visibility actions, in the order of the main window's list.
const QStringList &VisibilityActionNames();

struct TScreenModeTexts
{
    QString Caption;
    QString Hint;
};
// What ChangeScreenModeAction shows while the window is in the given mode.
TScreenModeTexts ScreenModeTexts(bool fullScreen);

// The show command stored with the window placement: 3 maximised, else 1
// (a minimised window comes back normal).
int StoredShowCmd(Qt::WindowStates state);

} // namespace scopix
