/*
 * Checks that undo brings a diagram of three objects, A, B and C, back to its earlier state, and
 * what happens when a step cannot be replayed. One table runs real commands and compares the saved
 * files from before and after. The other tests mostly write steps through Record and make the
 * matching change by hand, since undo has just the recorded XML to work from. A step must
 * therefore be recorded before the change it describes, and steps are undone last first. The
 * modified flag and the undo hint are checked along the way.
 */
#include "editfixture.h"

#include "qtgtest.h"

using namespace scopix;

using namespace etest;
using namespace scopix::edit;

namespace {

class UndoReplay : public EditTest
{
protected:
    // A step as its writer would record it; the content comes from fill.
    void Record(TUndoKind kind, const QString &element, const QString &caption,
                const std::function<void(QDomElement)> &fill)
    {
        // QDomElement is a handle to a shared node, so what fill adds to its copy lands in the
        // step itself. It runs at once and before Commit, so anything it reads from the diagram is
        // the state at the time of this call.
        TUndoRecording undo(mnemo->UndoList(), kind, caption, element);
        fill(undo.element());
        undo.Commit();
    }
    QString Hint() const { return UndoActionUpdate(host).Hint; }
};

struct RoundTrip
{
    const char *name;
    const char *caption;
    // Commands use ASSERT macros, so they must return void. A failure leaves only the lambda, and
    // the test goes on to its own check of the step count.
    std::function<void(UndoReplay &, TestHost &, MemoryClipboard &)> command;
};

class UndoRoundTrip : public UndoReplay, public ::testing::WithParamInterface<RoundTrip>
{
};

// The order matters: SavedFile() writes the diagram and so sets the clean starting point, the
// command must add exactly one step, and undo must clear both the list and the modified flag. The
// flag is read before the second SavedFile(), so that the save cannot hide a wrong value.
TEST_P(UndoRoundTrip, CommandThenUndoGivesBackTheSavedFile)
{
    OpenABC();
    const QByteArray before = SavedFile();
    ASSERT_FALSE(mnemo->Modified());
    GetParam().command(*this, host, clipboard);
    ASSERT_EQ(mnemo->UndoList().count(), 1) << GetParam().name;
    EXPECT_TRUE(mnemo->Modified());
    EXPECT_EQ(Hint(), QStringLiteral("Отменить '") + QString::fromUtf8(GetParam().caption) +
                          QStringLiteral("'"));
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_TRUE(mnemo->UndoList().isEmpty());
    EXPECT_FALSE(mnemo->Modified());
    EXPECT_EQ(SavedFile(), before) << GetParam().name;
    EXPECT_EQ(Hint(), QStringLiteral("Отменить действие"));
    EXPECT_FALSE(UndoActionUpdate(host).Enabled);
}

// Each row gives a test name, the caption expected in the hint and the command. Cut shares its
// caption with Delete, and the popup paste with the ordinary one, because the hint names the
// effect and not the menu item.
INSTANTIATE_TEST_SUITE_P(
    EveryCommand, UndoRoundTrip,
    ::testing::Values(RoundTrip{"Properties", "Изменение свойств объекта",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &) {
                                    ProbeItem *a = t.ByName(QStringLiteral("A"));
                                    // The handler plays the user's part: the value changes while
                                    // the property command runs its Edit call, which gives undo a
                                    // difference to restore.
                                    a->Gauge()->b.onCall = [a](const QString &call, QWidget *) {
                                        if (call == QStringLiteral("Edit"))
                                            a->Value = QStringLiteral("changed");
                                    };
                                    h.selection.items = {a->Control()};
                                    ASSERT_TRUE(MOPropActionExecute(h, nullptr));
                                }},
                      RoundTrip{"Insert", "Вставка нового объекта",
                                [](UndoReplay &, TestHost &h, MemoryClipboard &) {
                                    ASSERT_TRUE(InsertObjectAtCenter(h, ProbeClass));
                                }},
                      RoundTrip{"Paste", "Вставка объектов",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &c) {
                                    h.selection.items = {t.ByName(QStringLiteral("A"))->Control(),
                                                         t.ByName(QStringLiteral("B"))->Control()};
                                    ASSERT_TRUE(CopyActionExecute(h, c));
                                    ASSERT_EQ(PasteActionExecute(h, c, TPastePlacement::Stored), 2);
                                }},
                      RoundTrip{"PopupPaste", "Вставка объектов",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &c) {
                                    h.selection.items = {t.ByName(QStringLiteral("C"))->Control()};
                                    ASSERT_TRUE(CopyActionExecute(h, c));
                                    // The popup point is in screen coordinates, so the point (70,
                                    // 40) inside the diagram has to be mapped first.
                                    h.popup = h.mnemo->mapToGlobal(QPoint(70, 40));
                                    ASSERT_EQ(PasteMenuItemClick(h, c), 1);
                                }},
                      RoundTrip{"Cut", "Удаление объектов",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &c) {
                                    h.selection.items = {t.ByName(QStringLiteral("C"))->Control()};
                                    CutActionExecute(h, c);
                                    ASSERT_EQ(h.mnemo->ObjectCount(), 2);
                                }},
                      RoundTrip{"Delete", "Удаление объектов",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &) {
                                    // B is named before A, against their order in the diagram, so
                                    // undo cannot rely on selection order to put them back. They
                                    // are also the two members of the only group, which disappears
                                    // with them and has to return for the files to match.
                                    h.selection.items = {t.ByName(QStringLiteral("B"))->Control(),
                                                         t.ByName(QStringLiteral("A"))->Control()};
                                    ASSERT_TRUE(DeleteActionExecute(h));
                                    ASSERT_EQ(h.mnemo->ObjectCount(), 1);
                                    ASSERT_TRUE(h.mnemo->Groups().isEmpty());
                                }},
                      RoundTrip{"BringToFront", "Изменение Z-порядка",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &) {
                                    h.selection.items = {t.ByName(QStringLiteral("A"))->Control()};
                                    ASSERT_TRUE(BringToFrontActionExecute(h));
                                    // Names run from the bottom of the stack to the top: A, B, C
                                    // becomes B, C, A. In the next row, sending C to the back
                                    // gives C, A, B.
                                    ASSERT_EQ(t.StackNames(), QStringList({"B", "C", "A"}));
                                }},
                      RoundTrip{"SendToBack", "Изменение Z-порядка",
                                [](UndoReplay &t, TestHost &h, MemoryClipboard &) {
                                    h.selection.items = {t.ByName(QStringLiteral("C"))->Control()};
                                    ASSERT_TRUE(SendToBackActionExecute(h));
                                    ASSERT_EQ(t.StackNames(), QStringList({"C", "A", "B"}));
                                }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(UndoReplay, StepsOfWritersElsewhereReplayFromTheirRecords)
{
    OpenABC();
    const QByteArray before = SavedFile();
    ProbeItem *a = ByName(QStringLiteral("A"));
    ProbeItem *b = ByName(QStringLiteral("B"));

    // Kind 1: full elements of several objects, then their properties change.
    Record(TUndoKind::Properties, QStringLiteral("MultiProp"),
           QStringLiteral("Изменение свойств объектов"), [&](QDomElement e) {
               // Both objects are written out in full while they still hold their old values; the
               // assignments after Record are the edit to be undone.
               a->SaveToXML(e);
               b->SaveToXML(e);
           });
    a->Value = QStringLiteral("x");
    b->Value = QStringLiteral("y");
    // Kind 4: bounds before a move, at zoom 1.5 the controls land on whole pixels.
    Record(TUndoKind::Geometry, QStringLiteral("MoveResize"),
           QStringLiteral("Изменение положения/размеров объектов"), [&](QDomElement e) {
               QDomElement c = e.ownerDocument().createElement(QStringLiteral("Control"));
               e.appendChild(c);
               mnxml::AppendText(c, QStringLiteral("ID"), sx::GuidToString(a->ID()));
               mnxml::AppendText(c, QStringLiteral("Left"), QStringLiteral("10"));
               mnxml::AppendText(c, QStringLiteral("Top"), QStringLiteral("10"));
               mnxml::AppendText(c, QStringLiteral("Width"), QStringLiteral("20"));
               mnxml::AppendText(c, QStringLiteral("Height"), QStringLiteral("10"));
           });
    // The item's bounds keep fractions while the widget sits on whole pixels: 33.3 x 1.5 = 49.95
    // gives 50, and 44.4 x 1.5 = 66.6 gives 67. Undo must restore both from the one recorded set
    // of bounds.
    a->SetBounds(QRectF(33.3, 44.4, 30, 12));
    a->Control()->move(50, 67);
    // Kind 5: the group list before ungrouping.
    Record(TUndoKind::Grouping, QStringLiteral("Ungroup"),
           QStringLiteral("Разгруппировка объектов"),
           [&](QDomElement e) { AppendGroups(e, *mnemo); });
    // The groups are gone from memory now, so undo has to rebuild them from the XML, finding the
    // members by what was recorded.
    mnemo->Groups().clear();

    EXPECT_EQ(Hint(), QStringLiteral("Отменить 'Разгруппировка объектов'"));
    // Three undos run in reverse order of recording: groups, then bounds, then properties. Each is
    // checked before the next, so a failure points at its own kind of step.
    ASSERT_TRUE(UndoActionExecute(host));
    ASSERT_EQ(mnemo->Groups().count(), 1);
    EXPECT_EQ(mnemo->Groups().GetItem(0)->Members.Controls(),
              QList<QWidget *>({a->Control(), b->Control()}));
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(a->Control()->pos(), QPoint(10, 10));
    EXPECT_EQ(a->Control()->size(), QSize(20, 10));
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(a->Value, QString());
    // Nothing was saved in between, so the flag may clear only now that the last of the three
    // steps is undone.
    EXPECT_FALSE(mnemo->Modified());
    EXPECT_EQ(SavedFile(), before);
    EXPECT_EQ(host.log.count(QStringLiteral("bounds")), 3);
}

TEST_F(UndoReplay, AStepNamingAMissingObjectStopsAndStaysLast)
{
    // The step lists C first and an unknown ID second, so the replay has one entry it can apply
    // before it has to stop.
    OpenABC();
    const QUuid missing = QUuid::createUuid();
    Record(TUndoKind::ZOrder, QStringLiteral("ZOrder"), QStringLiteral("Изменение Z-порядка"),
           [&](QDomElement e) {
               AppendIdentifier(e, ByName(QStringLiteral("C"))->ID());
               AppendIdentifier(e, missing);
           });
    EXPECT_FALSE(UndoActionExecute(host));
    EXPECT_EQ(mnemo->UndoList().count(), 1);
    // The step is held in the list and in the XML under its root, and a failed undo must leave it
    // in both.
    EXPECT_EQ(mnemo->UndoList().root().childNodes().count(), 1);
    EXPECT_EQ(StackNames().last(), QStringLiteral("C")); // restored before the stop
    EXPECT_FALSE(UndoActionExecute(host));               // the same failure again
    EXPECT_TRUE(host.log.isEmpty());
}

TEST_F(UndoReplay, UndoingEveryStepLeavesTheMnemoModifiedAfterATrimOrAnUnrecordedEdit)
{
    for (const bool trim : {false, true}) {
        OpenABC();
        // With room for five steps, the first round records five and marks a change that has no
        // step. The second records six, so the oldest is dropped. Either way something remains
        // that undo cannot take back, and an empty list must not count as unmodified.
        scopix::Settings().UndoDepth = 5;
        host.selection.items = {ByName(QStringLiteral("A"))->Control()};
        for (int i = 0; i < (trim ? 6 : 5); ++i)
            ASSERT_TRUE(BringToFrontActionExecute(host));
        if (!trim)
            mnemo->UndoList().MarkUnrecordedChange();
        // The condition does the work, and the loop ends at the first undo that returns false. A
        // step that failed would end it too, so the check for an empty list afterwards is needed.
        while (UndoActionExecute(host)) {
        }
        EXPECT_TRUE(mnemo->UndoList().isEmpty());
        EXPECT_TRUE(mnemo->Modified()) << trim;
    }
}

TEST_F(UndoReplay, UndoOfAnInsertionDropsItsControlsFromTheSelectionFirst)
{
    OpenABC();
    host.selection.items = {ByName(QStringLiteral("A"))->Control()};
    ASSERT_TRUE(CopyActionExecute(host, clipboard));
    ASSERT_EQ(PasteActionExecute(host, clipboard, TPastePlacement::Stored), 1);
    ASSERT_EQ(host.selection.Controls().count(), 1);
    // The name is copied as a string because undo removes the control it comes from.
    const QString copy = host.selection.Controls().first()->objectName();
    // Paste has left its copy selected. Adding B shows that undo drops just the control it is
    // about to remove and keeps the rest of the selection.
    host.selection.items << ByName(QStringLiteral("B"))->Control();
    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(host.selection.deselected, QStringList({copy}));
    EXPECT_EQ(host.selection.Controls(),
              QList<QWidget *>({ByName(QStringLiteral("B"))->Control()}));
    EXPECT_EQ(mnemo->ObjectCount(), 3);
}

TEST_F(UndoReplay, ADeletionReplayedAfterAPartialFailureDuplicatesNoID)
{
    OpenABC();
    const QByteArray before = SavedFile();
    host.selection.items = {ByName(QStringLiteral("A"))->Control(),
                            ByName(QStringLiteral("C"))->Control()};
    ASSERT_TRUE(DeleteActionExecute(host));
    // The first re-creation fails part-way: C's class is gone for a moment.
    QDomElement objects = mnemo->UndoList().GetItem(0)->Node.firstChildElement("Objects");
    // The objects were deleted as A, then C, so the second element is C. The handle shares its
    // node with the stored step: setting the attribute changes what the next undo reads, and
    // setting it back later repairs the step.
    QDomElement second = objects.firstChildElement().nextSiblingElement();
    const QString cls = second.attribute(QStringLiteral("ClassID"));
    second.setAttribute(QStringLiteral("ClassID"), sx::GuidToString(QUuid::createUuid()));
    EXPECT_FALSE(UndoActionExecute(host));
    EXPECT_EQ(mnemo->ObjectCount(), 2); // A is back
    second.setAttribute(QStringLiteral("ClassID"), cls);
    // A already exists from the failed attempt, and the same step still lists it. The replay must
    // not create it again: B, A and C make three objects with three different IDs.
    ASSERT_TRUE(UndoActionExecute(host));
    ASSERT_EQ(mnemo->ObjectCount(), 3);
    QSet<QUuid> ids;
    for (int i = 0; i < 3; ++i)
        ids.insert(mnemo->Object(i)->ID());
    EXPECT_EQ(ids.size(), 3);
    EXPECT_EQ(SavedFile(), before);
}

TEST_F(UndoReplay, GroupRebuildsDetachExactlyTheMembersOfHiddenGroups)
{
    OpenABC();
    ProbeItem *a = ByName(QStringLiteral("A"));
    ProbeItem *c = ByName(QStringLiteral("C"));
    // Recorded: A and B hidden in design. Now: that group is gone and C is hidden alone.
    mnemo->Groups().GetItem(0)->HideInDesign = true;
    Record(TUndoKind::Grouping, QStringLiteral("Group"), QStringLiteral("Группировка объектов"),
           [&](QDomElement e) { AppendGroups(e, *mnemo); });
    mnemo->Groups().clear();
    auto g = std::make_unique<TMOGroup>();
    g->Members = {c->Control()};
    // C is detached by hand, as the members of a hidden group are. The recorded list has no group
    // with C, so undo must put C back under the diagram while it detaches A and B.
    c->Control()->setParent(nullptr);
    mnemo->Groups().append(std::move(g));

    ASSERT_TRUE(UndoActionExecute(host));
    EXPECT_EQ(a->Control()->parentWidget(), nullptr);
    EXPECT_EQ(ByName(QStringLiteral("B"))->Control()->parentWidget(), nullptr);
    EXPECT_EQ(c->Control()->parentWidget(), mnemo.get());
}

} // namespace
