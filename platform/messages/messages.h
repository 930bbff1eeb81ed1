#pragma once

// The one way the program shows message boxes and asks questions. In scripted
// mode nothing is shown: every box is recorded and answered from a script, so
// tests and headless whole-process checks never block on a modal box.

#include <QList>
#include <QMessageBox>
#include <QString>

namespace scopix {

QMessageBox::StandardButton ShowError(const QString &text);
QMessageBox::StandardButton ShowWarning(const QString &text);
QMessageBox::StandardButton ShowInfo(const QString &caption, const QString &text);
QMessageBox::StandardButton Ask(const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::Icon icon = QMessageBox::Question);

inline const QString ErrorCaption = QStringLiteral("ScopixOPC: Ошибка!");
inline const QString WarningCaption = QStringLiteral("ScopixOPC: Предупреждение");

struct MessageRecord
{
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton answer = QMessageBox::NoButton;
};

// Scripted mode: on when the environment has SCOPIX_MESSAGES=script, or after
// enable(). Answers are taken in order from pushAnswer() and then from
// SCOPIX_MESSAGE_ANSWERS ("Yes,No,Cancel,..."); when none is left, the box's
// default button answers. Each box is also printed to standard error.
namespace MessageScript {
void enable();
bool enabled();
void pushAnswer(QMessageBox::StandardButton answer);
QList<MessageRecord> records();
void clear();
// The button named like QMessageBox's enum ("Yes", "no", "Cancel"); NoButton when unknown.
QMessageBox::StandardButton buttonFromName(const QString &name);
QString buttonName(QMessageBox::StandardButton button);
} // namespace MessageScript

} // namespace scopix
