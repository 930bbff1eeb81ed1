#pragma once

// The passport editors' rules as plain functions: the ID text, the spin
// buttons' next free ID, and the checks run when an editor closes with "OK".

#include "passpstore.h"

#include <QMessageBox>
#include <QString>

#include <optional>

namespace scopix {

constexpr int MinPasspID = 1;
constexpr int MaxPasspID = 32767;

// The ID typed into the field: a decimal integer from 1 to 32767.
std::optional<int> ParsePasspID(const QString &text);

// Where a spin button takes the ID field from current: the nearest ID the
// group's list of that kind does not use; current when there is none.
int StepPasspID(const TPasspStore &store, int groupId, int kind, int current,
                TFindDirection direction);

enum class TPasspEditFault { None, BadID, DuplicateID, Borders };

struct TPasspEditCheck
{
    TPasspEditFault fault = TPasspEditFault::None;
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool ok() const { return fault == TPasspEditFault::None; }
};

// The analog editor's borders as its fields hold them.
struct TAnalogEditBorders
{
    double Up = 0, Down = 0;
    bool CrashUse = false;
    double CrashUp = 0, CrashDown = 0;
    bool PreCrashUse = false;
    double PreCrashUp = 0, PreCrashDown = 0;
    bool RequestServer = false;
    double TagUp = 0, TagDown = 0;
};

// The first failure of the ID text: not a valid ID, or the ID of another
// passport of this kind in the group (the starting ID is the passport's own).
TPasspEditCheck CheckPasspID(const TPasspStore &store, int groupId, int kind, int startID,
                             const QString &idText);
// Equal borders pass.
bool AnalogBordersValid(const TAnalogEditBorders &b);
// The ID, then the borders.
TPasspEditCheck CheckAnalogPassp(const TPasspStore &store, int groupId, int startID,
                                 const QString &idText, const TAnalogEditBorders &borders);

} // namespace scopix
