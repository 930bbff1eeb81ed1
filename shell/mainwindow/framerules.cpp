/*
 * Keeps the hint texts of the visibility actions in one table, from which both the list of names
 * and each hint are made, so a new row reaches both. The remaining functions choose the
 * full-screen command's texts and the stored show command from the state they are given.
 */
#include "framerules.h"

#include <QStringList>

namespace scopix {

namespace {

struct THintPair
{
    const char *Action;
    const char *Part;    // before "|"
    const char *Subject; // after "Скрыть " / "Показать "
};

// The status-bar pair starts with a Latin "C": the program has always shown it so.
constexpr THintPair Hints[] = {
    {"MainToolBarAction", "Панель управления", "панель управления"},
    {"AdjustToolBarAction", "Панель настройки", "панель настройки"},
    {"MainMenuToolBarAction", "Основное меню", "основное меню"},
    {"MagnifierToolBarAction", "Панель масштабирования", "панель масштабирования"},
    {"StatusBarAction", "C" /* Latin */ "трока состояния", "строку состояния"},
    {"ProjectTreeAction", "Дерево проекта", "дерево проекта"},
    {"PlaybackToolbarAction", "Панель просмотра истории", "панель просмотра истории"},
};

} // namespace

// Built on the first call, in table order; the returned reference stays valid while the program
// runs.
const QStringList &VisibilityActionNames()
{
    static const QStringList names = [] {
        QStringList r;
        for (const THintPair &h : Hints)
            r << QString::fromLatin1(h.Action);
        return r;
    }();
    return names;
}

// The second half names what the next click does: MainToolBarAction with shown = true gives
// "Панель управления|Скрыть панель управления".
QString VisibilityHint(const QString &action, bool shown)
{
    for (const THintPair &h : Hints)
        if (action == QLatin1String(h.Action))
            return QString::fromUtf8(h.Part) + QLatin1Char('|') +
                   (shown ? QStringLiteral("Скрыть ") : QStringLiteral("Показать ")) +
                   QString::fromUtf8(h.Subject);
    return {};
}

TScreenModeTexts ScreenModeTexts(bool fullScreen)
{
    // The texts name the mode the command leads to, not the present one.
    if (fullScreen)
        return {QStringLiteral("Нормальный режим"),
                QStringLiteral("Нормальный режим|Перейти в нормальный режим")};
    return {QStringLiteral("На весь экран"),
            QStringLiteral("На весь экран|Перейти в полноэкранный режим")};
}

int StoredShowCmd(Qt::WindowStates state)
{
    // Only the maximised flag is tested, so a window both minimised and maximised still gives 3.
    return state.testFlag(Qt::WindowMaximized) ? 3 : 1;
}

} // namespace scopix
