#pragma once

// The pictures of the passport windows, drawn here instead of image files.

#include <QIcon>

namespace scopix {

// The tag browser's images by index (see TagImage...).
QIcon TagIcon(int image);
// The group tree's images: 0 analog root, 1 discrete root, 2 group, 3 shown group.
QIcon GroupTreeIcon(int image);

// Tool-bar pictures of the configuration window.
enum class TPasspTool {
    AddGroup,
    DeleteGroup,
    GroupProperties,
    AddPassp,
    DeletePassp,
    EditPassp,
    ClonePassp,
    MonitorOff,
    MonitorOn,
    WriteValue,
};
QIcon PasspToolIcon(TPasspTool tool);

} // namespace scopix
