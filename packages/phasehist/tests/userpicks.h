#pragma once

// What a user picks in the host's passport and colour choices, for the fake
// hosts of the packages' dialog tests; nothing picked: the choice is cancelled.

#include "sxhostintf.h"

#include <QList>

#include <optional>

class UserPicks
{
public:
    std::optional<TPasspHead> pickedPassp;
    int selections = 0;
    std::optional<TColor> pickedColor;
    // The colour each choice started at.
    QList<TColor> colorStarts;

    TPasspHeadPtrList *PickPassp()
    {
        ++selections;
        m_picked.Clear();
        if (pickedPassp)
            m_picked.Add(*pickedPassp);
        return &m_picked;
    }
    bool PickColor(TColor &Color)
    {
        colorStarts << Color;
        if (!pickedColor)
            return false;
        Color = *pickedColor;
        return true;
    }

private:
    TPasspHeadPtrList m_picked;
};
