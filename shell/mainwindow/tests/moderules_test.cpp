/*
 * Checks three functions, MainCaption, ViewHotKeys and FrameRules, against tables of inputs and
 * wanted results. Each test builds its table on the stack, passes one row at a time to the
 * function under test and compares the returned value. No window is created, so a row describes
 * the mode and the options completely and the rows do not depend on each other's order.
 */
#include "moderules.h"

#include <gtest/gtest.h>

// The caption, the view shortcuts and the frame of the main window as
// functions of the mode and the options.

using namespace scopix;

TEST(ModeRules, Caption)
{
    const QString station = QStringLiteral("Станция 1"), scheme = QStringLiteral("Общая схема");
    struct Case
    {
        // Filled by position: a flag and the station name, a flag and the mnemo name, then the
        // adjust flag. Two neighbouring fields of one type swapped in the struct would still
        // compile and change what the rows mean.
        TCaptionInput in;
        const char *want;
    } cases[] = {
        {{false, {}, false, {}, false}, "ScopixOPC"},
        {{false, {}, false, {}, true}, "ScopixOPC (Режим настройки)"},
        {{true, station, false, {}, false}, "ScopixOPC - Станция 1"},
        {{true, station, true, scheme, false}, "ScopixOPC - Станция 1\\Общая схема"},
        {{true, station, true, scheme, true},
         "ScopixOPC - Станция 1\\Общая схема (Режим настройки)"},
    };
    // The wanted text is held as UTF-8 bytes, so it has to go through fromUtf8 before it is
    // compared.
    for (const Case &c : cases)
        EXPECT_EQ(MainCaption(c.in), QString::fromUtf8(c.want));
}

TEST(ModeRules, ViewHotKeysGoOnlyWhereTheOptionAllows)
{
    // The order is part of the result: names, keys and the returned list are matched by index.
    const QStringList names{"ProjectTreeAction", "StatusBarAction", "MainMenuToolBarAction",
                            "MainToolBarAction", "MagnifierToolBarAction"};
    const QList<QKeySequence> keys{Qt::Key_F3, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9, Qt::Key_F10};
    struct Case
    {
        // The keys go off in one combination, run mode with the option set. In adjust mode the
        // option has no effect, as the last row shows.
        bool adjust, disableSome, keysOn;
    } cases[] = {
        {false, false, true}, {false, true, false}, {true, false, true}, {true, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.adjust << c.disableSome);
        const auto got = ViewHotKeys(c.adjust, c.disableSome);
        // Fatal, because the loop below indexes the result by the size of names.
        ASSERT_EQ(got.size(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            EXPECT_EQ(got[i].first, names[i]);
            // An action whose key is off keeps its place in the list with an empty sequence.
            EXPECT_EQ(got[i].second, c.keysOn ? keys[i] : QKeySequence());
        }
    }
}

TEST(ModeRules, Frame)
{
    // Fields of TFrameInput that are not set here keep their defaults. The parameter order is the
    // order of the arguments in each row below.
    const auto in = [](bool adjust, bool toolBar, bool noPlayback, bool plugInsAdjustOnly,
                       int plugIns, int adjustPlugIns) {
        TFrameInput i;
        i.Adjust = adjust;
        i.AdjustToolBarVisible = toolBar;
        i.DisablePlayback = noPlayback;
        i.PlugInsMenuInAdjustOnly = plugInsAdjustOnly;
        i.PlugInsItems = plugIns;
        i.AdjustPlugInsItems = adjustPlugIns;
        return i;
    };
    // Columns: adjust bar shown, adjust bar action, playback action, playback
    // actions, mnemo properties, edit menu, settings submenu, extensions menu,
    // its button, passport configuration.
    struct Case
    {
        const char *name;
        TFrameInput in;
        // In the order of the columns above. One extension item in run mode gives no menu, two
        // give it; settings items add to this in adjust mode alone, so 1 and 3 in run mode still
        // show nothing.
        bool bar, barAction, playbackAction, playback, mnemProp, edit, adjustPlugIns, plugIns,
            plugInsButton, passp;
    } cases[] = {
        {"run, defaults", in(false, true, true, false, 1, 0), false, false, false, false, false,
         false, false, false, false, false},
        {"run, playback on", in(false, true, false, false, 1, 0), false, false, true, true, false,
         false, false, false, false, false},
        {"run, extensions", in(false, true, true, false, 2, 0), false, false, false, false, false,
         false, false, true, true, false},
        {"run, extensions in adjust only", in(false, true, true, true, 2, 0), false, false, false,
         false, false, false, false, true, false, false},
        {"run, settings items only", in(false, true, true, false, 1, 3), false, false, false, false,
         false, false, false, false, false, false},
        {"adjust", in(true, true, true, false, 1, 0), true, true, false, false, true, true, false,
         false, false, true},
        {"adjust, bar off", in(true, false, false, false, 1, 0), false, true, false, false, true,
         true, false, false, false, true},
        {"adjust, settings items", in(true, true, true, true, 1, 2), true, true, false, false, true,
         true, true, true, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const TFrameState s = FrameRules(c.in);
        EXPECT_EQ(s.AdjustToolBarShown, c.bar);
        // Not a column, since it is false for every row, even for the one that turns the playback
        // action on.
        EXPECT_FALSE(s.PlaybackToolBarShown);
        EXPECT_EQ(s.AdjustToolBarAction, c.barAction);
        EXPECT_EQ(s.PlaybackToolbarAction, c.playbackAction);
        EXPECT_EQ(s.PlaybackActions, c.playback);
        EXPECT_EQ(s.MnemPropAction, c.mnemProp);
        EXPECT_EQ(s.EditMenu, c.edit);
        EXPECT_EQ(s.AdjustPlugInsMenu, c.adjustPlugIns);
        EXPECT_EQ(s.PlugInsMenu, c.plugIns);
        EXPECT_EQ(s.PlugInsButton, c.plugInsButton);
        EXPECT_EQ(s.PasspConfig, c.passp);
    }
}
