/*
 * Shows message boxes, or answers them without showing anything. ShowError, ShowWarning, ShowInfo
 * and Ask all end in show(), which decides under the lock between a real modal box and scripted(),
 * where the next queued answer is taken and the box recorded. Both this and the MessageScript
 * functions work on one shared ScriptState. The environment is read once, by the first show(),
 * enable(), enabled() or pushAnswer(), so its answers enter the queue ahead of pushed ones.
 */
#include "messages.h"

#include <QApplication>
#include <QMutex>
#include <QQueue>
#include <QWidget>

#include <cstdio>

namespace scopix {

namespace {

struct ScriptState
{
    // Not recursive: code that holds it must not call the MessageScript functions that lock.
    // buttonFromName() and buttonName() take no lock, so they can be used while it is held.
    QMutex mutex;
    bool enabled = false;
    bool envRead = false;
    QQueue<QMessageBox::StandardButton> answers;
    QList<MessageRecord> records;
};

ScriptState &state()
{
    // Built on the first call, which C++ makes thread-safe, so it is ready even for callers that
    // run during static initialization.
    static ScriptState s;
    return s;
}

// Reads the environment once, under the lock.
void readEnvLocked(ScriptState &s)
{
    if (s.envRead)
        return;
    s.envRead = true;
    if (qEnvironmentVariable("SCOPIX_MESSAGES")
            .compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
        s.enabled = true;
    // Queued even when scripted mode is off. Unknown names are dropped and the rest move up:
    // "Yes,maybe,No" queues Yes, then No.
    const QStringList names =
        qEnvironmentVariable("SCOPIX_MESSAGE_ANSWERS").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &n : names) {
        const auto b = MessageScript::buttonFromName(n.trimmed());
        if (b != QMessageBox::NoButton)
            s.answers.enqueue(b);
    }
}

const char *iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return "information";
    case QMessageBox::Warning:
        return "warning";
    case QMessageBox::Critical:
        return "error";
    case QMessageBox::Question:
        return "question";
    default:
        return "none";
    }
}

QMessageBox::StandardButton scripted(ScriptState &s, const QString &caption, const QString &text,
                                     QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton,
                                     QMessageBox::Icon icon)
{
    QMessageBox::StandardButton answer = defaultButton;
    // A scripted answer that the box does not offer would be a broken script:
    // fall back to the default rather than invent a button.
    if (!s.answers.isEmpty()) {
        // The answer is used up even when refused: with Yes and No offered, No as default and
        // Retry queued, the result is No and Retry is gone.
        const auto next = s.answers.dequeue();
        if (buttons.testFlag(next))
            answer = next;
    }
    // A caller may give no default; Ok then answers, whether or not the box offers it.
    if (answer == QMessageBox::NoButton)
        answer = QMessageBox::Ok;
    s.records.append({caption, text, icon, answer});
    std::fprintf(stderr, "[message] %s | %s | %s -> %s\n", iconName(icon), qPrintable(caption),
                 qPrintable(text), qPrintable(MessageScript::buttonName(answer)));
    std::fflush(stderr);
    return answer;
}

QMessageBox::StandardButton show(const QString &caption, const QString &text,
                                 QMessageBox::StandardButtons buttons,
                                 QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon)
{
    {
        // The lock ends with this block. exec() below runs a nested event loop, and a second box
        // opened from it would deadlock on a mutex still held.
        ScriptState &s = state();
        QMutexLocker lock(&s.mutex);
        readEnvLocked(s);
        // Widgets need a QApplication, so without one, as in a console program, the box is
        // recorded and answered even with scripted mode off.
        if (s.enabled || !qobject_cast<QApplication *>(QCoreApplication::instance()))
            return scripted(s, caption, text, buttons, defaultButton, icon);
    }
    QMessageBox box(icon, caption, text, buttons, QApplication::activeWindow());
    box.setDefaultButton(defaultButton);
    const int r = box.exec();
    // For standard buttons exec() returns the enum value as an int.
    return static_cast<QMessageBox::StandardButton>(r);
}

} // namespace

QMessageBox::StandardButton ShowError(const QString &text)
{
    return show(ErrorCaption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Critical);
}

QMessageBox::StandardButton ShowWarning(const QString &text)
{
    return show(WarningCaption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Warning);
}

QMessageBox::StandardButton ShowInfo(const QString &caption, const QString &text)
{
    return show(caption, text, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Information);
}

QMessageBox::StandardButton Ask(const QString &caption, const QString &text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton, QMessageBox::Icon icon)
{
    return show(caption, text, buttons, defaultButton, icon);
}

namespace MessageScript {

void enable()
{
    ScriptState &s = state();
    QMutexLocker lock(&s.mutex);
    readEnvLocked(s);
    s.enabled = true;
}

bool enabled()
{
    ScriptState &s = state();
    QMutexLocker lock(&s.mutex);
    readEnvLocked(s);
    return s.enabled;
}

void pushAnswer(QMessageBox::StandardButton answer)
{
    ScriptState &s = state();
    QMutexLocker lock(&s.mutex);
    readEnvLocked(s);
    s.answers.enqueue(answer);
}

QList<MessageRecord> records()
{
    ScriptState &s = state();
    QMutexLocker lock(&s.mutex);
    // A copy, so the caller can go through it after the lock is released.
    return s.records;
}

void clear()
{
    // Scripted mode and the mark that the environment was read stay as they are. Environment
    // answers already queued are gone for good; if the environment was not read yet, a later call
    // still queues them.
    ScriptState &s = state();
    QMutexLocker lock(&s.mutex);
    s.records.clear();
    s.answers.clear();
}

namespace {

const struct
{
    QMessageBox::StandardButton button;
    const char *name;
} kButtonNames[] = {
    {QMessageBox::Ok, "Ok"},           {QMessageBox::Save, "Save"},
    {QMessageBox::SaveAll, "SaveAll"}, {QMessageBox::Open, "Open"},
    {QMessageBox::Yes, "Yes"},         {QMessageBox::YesToAll, "YesToAll"},
    {QMessageBox::No, "No"},           {QMessageBox::NoToAll, "NoToAll"},
    {QMessageBox::Abort, "Abort"},     {QMessageBox::Retry, "Retry"},
    {QMessageBox::Ignore, "Ignore"},   {QMessageBox::Close, "Close"},
    {QMessageBox::Cancel, "Cancel"},   {QMessageBox::Discard, "Discard"},
    {QMessageBox::Help, "Help"},       {QMessageBox::Apply, "Apply"},
    {QMessageBox::Reset, "Reset"},     {QMessageBox::RestoreDefaults, "RestoreDefaults"},
};

} // namespace

QMessageBox::StandardButton buttonFromName(const QString &name)
{
    for (const auto &b : kButtonNames)
        if (name.compare(QLatin1String(b.name), Qt::CaseInsensitive) == 0)
            return b.button;
    return QMessageBox::NoButton;
}

// A button that is not in the table gives its number, so NoButton becomes "0".
QString buttonName(QMessageBox::StandardButton button)
{
    for (const auto &b : kButtonNames)
        if (b.button == button)
            return QString::fromLatin1(b.name);
    return QString::number(int(button));
}

} // namespace MessageScript

} // namespace scopix
