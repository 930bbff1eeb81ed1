/*
 * Converts tool-bar rectangles to and from their stored bytes and turns docked rectangles into
 * rows. The functions work on plain values and touch no widget or registry.
 */
#include "toolbarplacement.h"

#include <QtEndian>

#include <algorithm>

namespace scopix {

const QStringList &ToolBarNames()
{
    static const QStringList names{
        QStringLiteral("MainToolBar"),      QStringLiteral("AdjustToolBar"),
        QStringLiteral("PlaybackToolBar"),  QStringLiteral("MainMenuToolBar"),
        QStringLiteral("MagnifierToolBar"),
    };
    return names;
}

QByteArray EncodeBoundsRect(const QRect &rect)
{
    // QRect::right() is left + width - 1, so the edges are summed here instead: a 100 x 30
    // rectangle at (10, 20) is stored as 10, 20, 110, 50.
    const qint32 values[4] = {rect.left(), rect.top(), rect.left() + rect.width(),
                              rect.top() + rect.height()};
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 4; ++i)
        qToLittleEndian<qint32>(values[i], bytes.data() + 4 * i);
    return bytes;
}

std::optional<QRect> DecodeBoundsRect(const QByteArray &bytes)
{
    if (bytes.size() != 16)
        return std::nullopt;
    qint32 v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = qFromLittleEndian<qint32>(bytes.constData() + 4 * i);
    return QRect(v[0], v[1], v[2] - v[0], v[3] - v[1]);
}

QPoint FloatingOrigin(const QRect &stored)
{
    return {std::max(stored.left(), 0), std::max(stored.top(), 0)};
}

QList<QStringList> DockedRows(QList<TDockedBar> bars)
{
    // Stable, so bars with the same corner keep the order they were passed in.
    std::stable_sort(bars.begin(), bars.end(), [](const TDockedBar &a, const TDockedBar &b) {
        return a.Bounds.top() != b.Bounds.top() ? a.Bounds.top() < b.Bounds.top()
                                                : a.Bounds.left() < b.Bounds.left();
    });
    QList<QStringList> rows;
    int top = 0;
    for (const TDockedBar &b : bars) {
        // Tops 0, 0, 26 give two rows. The isEmpty test opens the first row, since a first Top of
        // 0 would equal the initial value of top.
        if (rows.isEmpty() || b.Bounds.top() != top)
            rows.append(QStringList());
        top = b.Bounds.top();
        rows.last().append(b.Name);
    }
    return rows;
}

} // namespace scopix
