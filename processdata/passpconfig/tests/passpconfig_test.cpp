// The configuration window's logic over the program's store: groups, passport
// rows, enabling rules, closing, and monitoring against a simulation server.

#include "opcclient.h"
#include "opcfixture.h"
#include "passpconfig.h"
#include "passpfile.h"
#include "passpwindowstate.h"
#include "pollinggroups.h"
#include "simfixture.h"
#include "tagsave.h"

#include "messages.h"
#include "qtgtest.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <gtest/gtest.h>

using namespace passpconfig::testing;
using namespace scopix;

namespace {

// Windows that answer as the test sets them up.
class FakeDialogs : public NullPasspConfigDialogs
{
public:
    // The mode and the data proposed by the controller are recorded before the answer is chosen,
    // so a test can check the proposal of a cancelled dialog too.
    bool EditGroup(TGroupDialogMode mode, TGroupDialogData *data) override
    {
        groupModes.push_back(mode);
        groupShown = *data;
        if (!groupAnswer)
            return false;
        *data = *groupAnswer;
        return true;
    }
    // The log and the tags are handed over even when browseOk is false. A test can then check that
    // the controller keeps the log of a cancelled browse but drops its tags.
    bool BrowseTags(const QString &server, QList<TCheckedTag> *checked, QStringList *log) override
    {
        browsedServer = server;
        *log = {"browse log"};
        *checked = tags;
        return browseOk;
    }
    // Plays an editor that may step to a neighbouring row and renumber the passport there. passp
    // and startId are outputs as well: they tell the controller which passport the editing ended
    // on and its number before the change.
    bool EditAnalogPassport(TConnectInfo *, TAnalogParamInfo **passp, int row, int *startId,
                            IPasspRowNavigator &rows) override
    {
        // The row and the passport given by the controller must belong together before any step is
        // made.
        EXPECT_EQ(rows.RowPasspID(row), (*passp)->ID);
        if (step) {
            // A negative result means there is no row in that direction, and the editor stays
            // where it is.
            const int next = rows.NeighbourRow(row, step);
            if (next >= 0) {
                rows.SetRowSelected(row, false);
                rows.SetRowSelected(next, true);
                *passp = PasspStore().GetAnalogPassp(1, rows.RowPasspID(next));
            }
        }
        *startId = (*passp)->ID;
        // startId already holds the old number at this point, so the controller can tell that the
        // ID changed. A newId of 0 keeps the ID.
        if (newId)
            (*passp)->ID = std::uint16_t(newId);
        (*passp)->PasspName = "edited";
        (*passp)->Measure = "kPa";
        return true;
    }
    // The arguments are joined with slashes so that one comparison checks them all.
    void WriteValue(int groupId, int passpId, int kind, const QString &name,
                    int intervalMs) override
    {
        written = QStringLiteral("%1/%2/%3/%4/%5")
                      .arg(groupId)
                      .arg(passpId)
                      .arg(kind)
                      .arg(name)
                      .arg(intervalMs);
    }

    std::vector<TGroupDialogMode> groupModes;
    TGroupDialogData groupShown;
    // Empty means that the user cancels the group dialog.
    std::optional<TGroupDialogData> groupAnswer;
    QString browsedServer;
    QList<TCheckedTag> tags;
    bool browseOk = true;
    // Row offset for the editor: 1 goes to the next shown row, 0 stays.
    int step = 0;
    int newId = 0;
    QString written;
};

TConnectInfo *Group(int id, const QString &name, const QString &server, int period = 100)
{
    return scopix::opcclient::testing::AddGroup(PasspStore(), id, name, server, period);
}

TAnalogParamInfo *Analog(TConnectInfo *g, int id, const QString &tag = {})
{
    auto p = std::make_unique<TAnalogParamInfo>();
    p->ID = std::uint16_t(id);
    p->PasspCipher = QStringLiteral("A%1").arg(id);
    p->PasspName = QStringLiteral("Analog %1").arg(id);
    p->TagName = tag.isEmpty() ? QStringLiteral("Tag%1").arg(id) : tag;
    p->Measure = "m";
    // Taken before the move, which leaves p empty; from then on the group owns the passport and
    // the pointer is only borrowed.
    TAnalogParamInfo *raw = p.get();
    TPasspStore::InsertAnalogPassp(g, std::move(p));
    return raw;
}

TDigitParamInfo *Digit(TConnectInfo *g, int id, const QString &tag = {})
{
    auto p = std::make_unique<TDigitParamInfo>();
    p->ID = std::uint16_t(id);
    p->PasspCipher = QStringLiteral("D%1").arg(id);
    p->PasspName = QStringLiteral("Digit %1").arg(id);
    p->TagName = tag.isEmpty() ? QStringLiteral("Bit%1").arg(id) : tag;
    // A value other than 0 and 1 makes DigitWritable() true without regard to the server.
    p->RequestServer = 3;
    TDigitParamInfo *raw = p.get();
    TPasspStore::InsertDigitPassp(g, std::move(p));
    return raw;
}

QStringList RowIDs(const TPasspConfigController &c)
{
    // The first cell of a row is the passport ID, so the list shows both which rows there are and
    // their order.
    QStringList out;
    for (const TPasspRow &r : c.rows())
        out << r.Cells[0];
    return out;
}

// The common starting store: group 1 has analog passports 1, 2, 4 and digit passport 1, and local
// group 3 has analog passports 1, 2, 4. That makes seven in all. Group number 2 and analog number
// 3 are left free so that the tests can see gaps being filled.
class PasspConfigTest : public ::testing::Test
{
protected:
    // CloseMatrix calls this again in the middle of a test, so it has to reset the messages, the
    // folder and the store completely.
    void SetUp() override
    {
        MessageScript::enable();
        MessageScript::clear();
        // Each test gets a folder under its own name, and files left by an earlier run are removed
        // before use.
        folder = WorkPath(
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        QDir(folder).removeRecursively();
        PasspStore().InitPasspStore();
        g1 = Group(1, "Котёл", "Sim.A", 500);
        Analog(g1, 1);
        Analog(g1, 2);
        Analog(g1, 4);
        Digit(g1, 1);
        local = Group(3, "Переменные", LocalGroupServer);
        Analog(local, 1);
        Analog(local, 2);
        Analog(local, 4);
    }
    void TearDown() override
    {
        // Polling groups read passports from the store, so they are freed while it still exists.
        PollingGroups().freeAll();
        PasspStore().FreePasspStore();
    }

    // Called after a test has arranged the store, because the controller shows the store's totals
    // right from its creation.
    std::unique_ptr<TPasspConfigController> make()
    {
        return std::make_unique<TPasspConfigController>(folder, dialogs,
                                                        scopix::opcclient::OPCClient());
    }

    QString folder;
    FakeDialogs dialogs;
    TConnectInfo *g1 = nullptr;
    TConnectInfo *local = nullptr;
};

TEST_F(PasspConfigTest, CreationShowsNoGroup)
{
    auto c = make();
    EXPECT_EQ(c->panelText(0), "Группа не выбрана");
    // 3 analog and 1 digit in group 1, plus 3 analog in the local group.
    EXPECT_EQ(c->panelText(2), "Всего: 7");
    EXPECT_EQ(c->panelText(3), "Выделено: 0");
    EXPECT_FALSE(c->applyEnabled());
    EXPECT_FALSE(PasspConfigMonitoring());
    // Comparing the whole set of actions also catches one that is enabled by mistake, which single
    // checks would miss.
    TPasspConfigActions only;
    only.AddGroup = true;
    EXPECT_EQ(c->actions(), only);

    // The first argument picks the root, 0 for analog and 1 for digit; the second is the group's
    // index in the store, not its Id.
    c->selectGroup(0, 0);
    EXPECT_EQ(c->panelText(0), "Группа  Котёл  [500 ms]");
    EXPECT_EQ(c->panelText(1), "В группе: 3");
    ASSERT_EQ(c->rows().size(), 3u);
    // The value and the last cell hold a single space before monitoring, not an empty text.
    EXPECT_EQ(c->rows()[0].Cells,
              (std::array<QString, 7>{"1", "A1", " ", "Analog 1", "Tag1", "m", " "}));
    c->selectGroup(1, 0);
    ASSERT_EQ(c->rows().size(), 1u);
    EXPECT_EQ(c->rows()[0].Cells,
              (std::array<QString, 7>{"1", "D1", " ", "Digit 1", "Bit1", " ", " "}));
    // Choosing a root instead of a group empties the rows and brings the actions back to those at
    // creation.
    c->selectRoot(1);
    EXPECT_TRUE(c->rows().empty());
    EXPECT_EQ(c->actions(), only);
}

TEST_F(PasspConfigTest, AddGroups)
{
    auto c = make();
    dialogs.groupAnswer = TGroupDialogData{"Line1", "Sim.B", 500};
    c->addOPCGroup();
    ASSERT_EQ(PasspStore().ConnectInfoCount(), 3);
    // The new group is appended at index 2 although its Id, 2, lies between the existing 1 and 3.
    const TConnectInfo *added = PasspStore().GetConnectInfo(2);
    // The stored name carries the period as a suffix, added to the name typed in the dialog.
    EXPECT_EQ(added->Name, "Line1  [500 ms]");
    EXPECT_EQ(added->Id, 2); // the first free number
    EXPECT_EQ(added->OPCServer, "Sim.B");
    EXPECT_EQ(added->Period, 500);
    EXPECT_FALSE(added->Connected);
    EXPECT_EQ(c->selectedRoot(), 0);
    EXPECT_EQ(c->shownGroupIndex(), 2);
    EXPECT_TRUE(c->applyEnabled());
    EXPECT_EQ(dialogs.groupModes.back(), TGroupDialogMode::NewOPCGroup);

    // groupAnswer is still set, so this call adds a group as well and brings the count to 4.
    c->addLocalGroup();
    EXPECT_EQ(dialogs.groupModes.back(), TGroupDialogMode::NewLocalGroup);
    EXPECT_EQ(dialogs.groupShown.Name, "Переменные");
    EXPECT_EQ(dialogs.groupShown.Server, "Нет");

    // A cancelled dialog adds nothing.
    dialogs.groupAnswer.reset();
    // The count stays at 4: the two groups of the fixture and the two added above.
    c->addOPCGroup();
    EXPECT_EQ(PasspStore().ConnectInfoCount(), 4);
}

TEST_F(PasspConfigTest, NoFreeGroupNumberAddsNothing)
{
    // The fixture has taken 1 and 3. The loop takes 4 and up, and the extra call after it takes 2,
    // so no number is left.
    for (int id = 4; id <= MaxGroupID; ++id)
        Group(id, "G", "Sim.A");
    Group(2, "G", "Sim.A");
    auto c = make();
    // The dialog would accept, so a missing group cannot be put down to a cancelled dialog.
    dialogs.groupAnswer = TGroupDialogData{"Line1", "Sim.B", 500};
    c->addOPCGroup();
    EXPECT_EQ(PasspStore().ConnectInfoCount(), MaxGroupID);
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().caption, "Внимание");
    EXPECT_FALSE(c->applyEnabled());
}

TEST_F(PasspConfigTest, GroupPropertiesAndDelete)
{
    // A name with two brackets shows where the cut is made. The first "[" is at index 4, and two
    // characters before it leave "Li". In an ordinary name those two characters are the spaces
    // before the period suffix.
    g1->Name = "Line[1]  [500 ms]";
    auto c = make();
    // The group is chosen under the digit root here; its properties are the same object under both
    // roots.
    c->selectGroup(1, 0);
    dialogs.groupAnswer = TGroupDialogData{"Line2", "Sim.C", 700};
    c->groupProperties();
    EXPECT_EQ(dialogs.groupShown.Name, "Li"); // two characters before the first "["
    EXPECT_EQ(dialogs.groupShown.Server, "Sim.A");
    EXPECT_EQ(dialogs.groupShown.Period, 500);
    EXPECT_EQ(g1->Name, "Line2  [700 ms]");
    EXPECT_EQ(g1->OPCServer, "Sim.C");
    EXPECT_EQ(g1->Period, 700);
    EXPECT_EQ(c->panelText(0), "Группа  Line2  [700 ms]");
    EXPECT_TRUE(c->applyEnabled());

    // A refused question must leave both groups in place.
    MessageScript::pushAnswer(QMessageBox::Cancel);
    c->deleteGroup();
    EXPECT_EQ(PasspStore().ConnectInfoCount(), 2);
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().text,
              "Вы действительно хотите удалить группу \"Line2  [700 ms]\" ?");
    EXPECT_EQ(MessageScript::records().first().caption, "Внимание");

    MessageScript::pushAnswer(QMessageBox::Ok);
    c->deleteGroup();
    EXPECT_EQ(PasspStore().ConnectInfoCount(), 1);
    EXPECT_EQ(PasspStore().GetConnectInfo(0)->Id, 3);
    // The four passports of group 1 went with it, leaving the three local ones.
    EXPECT_EQ(c->panelText(2), "Всего: 3");
    EXPECT_EQ(c->shownGroupIndex(), -1);
}

TEST_F(PasspConfigTest, LocalPassportFillsTheFirstGap)
{
    auto c = make();
    // Index 1 in the store is the local group, so addPassports() makes a passport itself and opens
    // no tag browser.
    c->selectGroup(0, 1);
    c->addPassports();
    EXPECT_EQ(RowIDs(*c), (QStringList{"1", "2", "3", "4"}));
    EXPECT_EQ(c->rows()[2].Cells, (std::array<QString, 7>{"3", "П3", "нет", "Паспорт-переменная 3",
                                                          "Паспорт-переменная 3", "", ""}));
    const TAnalogParamInfo *p = PasspStore().GetAnalogPassp(3, 3);
    ASSERT_TRUE(p);
    // Passport 3 must sit between 2 and 4 in the group's own list too, not just in the shown rows.
    EXPECT_EQ(local->AnalogPassportsList[2].get(), p);
    EXPECT_EQ(p->PasspCipher, "П3");
    EXPECT_FLOAT_EQ(p->UpBorder, 100);
    EXPECT_FLOAT_EQ(p->RequestServer.TagUpBorder, 100);
    // IsUse is off for a local passport, so AnalogWritable() goes by this flag.
    EXPECT_TRUE(p->RequestServer.WriteAccess);
    EXPECT_TRUE(p->RequestServer.ReadAccess);
    EXPECT_FALSE(p->RequestServer.IsUse);
    EXPECT_EQ(c->panelText(1), "В группе: 4");
    EXPECT_EQ(c->panelText(2), "Всего: 8");
    EXPECT_TRUE(c->applyEnabled());

    // Digit passports are numbered apart from analog ones: the first gets 1 although analog
    // passport 1 exists in the same group.
    c->selectGroup(1, 1);
    c->addPassports();
    const TDigitParamInfo *d = PasspStore().GetDigitPassp(3, 1);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->RequestServer, 2);
    EXPECT_EQ(d->PasspName, "Паспорт-переменная 1");
}

TEST_F(PasspConfigTest, BrowsedLeavesBecomePassports)
{
    auto c = make();
    c->selectGroup(0, 0);
    // The second tag is too long on purpose: its 20-character text is cut to 16 and its
    // 260-character item ID to 250.
    dialogs.tags = {{"Temp", "Boiler.Temp", 4}, {QString(20, 'c'), QString(260, 'i'), 5}};
    c->addPassports();
    EXPECT_EQ(dialogs.browsedServer, "Sim.A");
    // The first tag fills the gap at 3 and the second goes after 4.
    EXPECT_EQ(RowIDs(*c), (QStringList{"1", "2", "3", "4", "5"}));
    const TAnalogParamInfo *p = PasspStore().GetAnalogPassp(1, 3);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->PasspCipher, "Temp");
    EXPECT_EQ(p->TagName, "Boiler.Temp");
    EXPECT_EQ(p->PasspName, "Boiler.Temp");
    // IsUse is set and both own flags are clear, so access is left to what the server reports.
    EXPECT_TRUE(p->RequestServer.IsUse);
    EXPECT_FALSE(p->RequestServer.ReadAccess);
    EXPECT_FALSE(p->RequestServer.WriteAccess);
    EXPECT_FLOAT_EQ(p->UpBorder, 100);
    const TAnalogParamInfo *cut = PasspStore().GetAnalogPassp(1, 5);
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->PasspCipher.size(), 16);
    EXPECT_EQ(cut->TagName.size(), 250);
    EXPECT_EQ(c->memo(), (QStringList{"browse log"}));
    EXPECT_EQ(c->totalCount(), 9);

    c->selectGroup(1, 0);
    dialogs.tags = {{"Run", "Pump.Run", 11}};
    c->addPassports();
    const TDigitParamInfo *d = PasspStore().GetDigitPassp(1, 2);
    ASSERT_TRUE(d);
    // For a digit passport 0 has the same meaning: DigitWritable() asks for the server's access.
    EXPECT_EQ(d->RequestServer, 0);
    EXPECT_EQ(d->TagName, "Pump.Run");

    // Cancelled: nothing added, the log still kept.
    dialogs.browseOk = false;
    // The tags are still set in the fake, so the row count shows that they were ignored. The memo
    // has one line from each of the three browses.
    c->addPassports();
    EXPECT_EQ(c->rows().size(), 2u);
    EXPECT_EQ(c->memo().size(), 3);
}

TEST_F(PasspConfigTest, EditResortsAndRefreshes)
{
    auto c = make();
    c->selectGroup(0, 0);
    // Passport 2 is in row 1, and newId is still 0, so this edit changes texts but not the order.
    c->setSelectedIDs({2});
    c->editPassport();
    EXPECT_EQ(c->rows()[1].Cells[3], "edited");
    EXPECT_EQ(c->rows()[1].Cells[5], "kPa");
    // A unit typed in the editor joins the store's list of units.
    EXPECT_TRUE(PasspStore().MeasureList().contains("kPa"));
    EXPECT_TRUE(c->applyEnabled());

    // A new ID puts the passport at its sorted place and refills the rows.
    dialogs.newId = 7;
    // Passport 1 becomes 7 and moves behind 4. The selection has to follow the new number, as 1 no
    // longer exists.
    c->setSelectedIDs({1});
    c->editPassport();
    EXPECT_EQ(RowIDs(*c), (QStringList{"2", "4", "7"}));
    EXPECT_EQ(g1->AnalogPassportsList.back()->ID, 7);
    EXPECT_EQ(c->selectedIDs(), (std::set<int>{7}));

    // The editor stepped to the next row in the shown order and ended there.
    c->sortRows(0);
    c->sortRows(0); // descending: 7, 4, 2
    // The editor opens on 7, steps to 4 and renames that one to 3. The list in the store, sorted
    // by ID whatever the shown order, becomes 2, 3, 7, so index 1 is the edited passport.
    dialogs.newId = 3;
    dialogs.step = 1;
    c->setSelectedIDs({7});
    c->editPassport();
    EXPECT_EQ(g1->AnalogPassportsList[1]->ID, 3);
    EXPECT_EQ(g1->AnalogPassportsList[1]->PasspName, "edited");
    // The passport the editor started from keeps its number.
    EXPECT_TRUE(PasspStore().GetAnalogPassp(1, 7));
}

TEST_F(PasspConfigTest, CloneCopiesTheConfiguration)
{
    TAnalogParamInfo *p = PasspStore().GetAnalogPassp(1, 2);
    p->CrashBorder = {true, 90, 10};
    p->ProcessType = ProcessTypeLinear;
    p->ServerWriteAccess = true;
    p->ServerRangeValid = true;
    p->ServerEUHigh = 20;
    // Value and State are live data, set here to prove that the clone starts without them.
    p->Value = 55;
    p->State = PasspStateAlarmMax;
    auto c = make();
    c->selectGroup(0, 0);
    c->setSelectedIDs({2});
    c->clonePassport();
    // The copy takes the first free number, 3, not one after the last.
    EXPECT_EQ(RowIDs(*c), (QStringList{"1", "2", "3", "4"}));
    const TAnalogParamInfo *copy = PasspStore().GetAnalogPassp(1, 3);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->PasspName, "Analog 2");
    EXPECT_TRUE(copy->CrashBorder.IsUse);
    EXPECT_FLOAT_EQ(copy->CrashBorder.UpBorder, 90);
    EXPECT_EQ(copy->ProcessType, ProcessTypeLinear);
    // What the server reported about the item is copied along with the settings.
    EXPECT_TRUE(copy->ServerWriteAccess);
    EXPECT_FLOAT_EQ(copy->ServerEUHigh, 20);
    EXPECT_FLOAT_EQ(copy->Value, 0);
    EXPECT_EQ(copy->State, 0);
    // The selection moves from the source to the copy.
    EXPECT_EQ(c->selectedIDs(), (std::set<int>{3}));
    EXPECT_EQ(c->totalCount(), 8);
    EXPECT_TRUE(c->applyEnabled());
}

TEST_F(PasspConfigTest, DeleteAsksFirst)
{
    auto c = make();
    c->selectGroup(0, 0);
    c->setSelectedIDs({1, 4});
    MessageScript::pushAnswer(QMessageBox::No);
    c->deletePassports();
    EXPECT_EQ(c->rows().size(), 3u);
    EXPECT_TRUE(c->applyEnabled()); // enabled as soon as chosen
    EXPECT_EQ(MessageScript::records().first().text, "Удалить выделенные паспорта?");
    MessageScript::pushAnswer(QMessageBox::Yes);
    c->deletePassports();
    EXPECT_EQ(RowIDs(*c), (QStringList{"2"}));
    EXPECT_EQ(g1->AnalogPassportsList.size(), 1u);
    // Two of the seven passports are gone.
    EXPECT_EQ(c->totalCount(), 5);
    c->setSelectedIDs({2});
    MessageScript::pushAnswer(QMessageBox::Yes);
    c->deletePassports();
    // With no rows left both actions are off, although an empty selection in a filled list leaves
    // them on, as EnablingRules shows.
    EXPECT_FALSE(c->actions().DeletePassp);
    EXPECT_FALSE(c->actions().EditPassp);
}

TEST_F(PasspConfigTest, SortComparesNumbersAsNumbers)
{
    // As text "10" would come before "2", so this ID tells a numeric sort from a text sort.
    Analog(g1, 10);
    auto c = make();
    c->selectGroup(0, 0);
    c->sortRows(0);
    EXPECT_EQ(RowIDs(*c), (QStringList{"1", "2", "4", "10"}));
    // Sorting the same column again reverses the order.
    c->sortRows(0);
    EXPECT_EQ(RowIDs(*c), (QStringList{"10", "4", "2", "1"}));
    EXPECT_TRUE(PasspRowTextLess("9", "10"));
    // A number sorts before a text that is not a number.
    EXPECT_TRUE(PasspRowTextLess("2.5", "abc"));
    EXPECT_TRUE(PasspRowTextLess("A10", "A9")); // text as text
    // The editors step through the rows in this order.
    EXPECT_EQ(c->NeighbourRow(1, 1), 2);
    // The rows are 10, 4, 2, 1, so the neighbour after row 1 is row 2 with passport 2. Beyond
    // either end NeighbourRow() gives -1, and RowPasspID() gives 0 for a row that does not exist.
    EXPECT_EQ(c->RowPasspID(2), 2);
    EXPECT_EQ(c->NeighbourRow(0, -1), -1);
    EXPECT_EQ(c->NeighbourRow(3, 1), -1);
    EXPECT_EQ(c->RowPasspID(4), 0);
}

TEST_F(PasspConfigTest, EnablingRules)
{
    // Each case gives the selected IDs and the monitoring state, then whether edit, clone, write
    // and delete are enabled. Writing needs monitoring and exactly one row; changes to the
    // configuration need monitoring to be off.
    const struct
    {
        std::set<int> rows;
        bool monitoring;
        bool edit, clone, write, del;
    } cases[] = {
        {{}, false, true, false, false, true},      {{1}, false, true, true, false, true},
        {{1, 2}, false, false, false, false, true}, {{}, true, false, false, false, false},
        {{1}, true, false, false, true, false},     {{1, 2}, true, false, false, false, false},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(testing::Message() << k.rows.size() << " rows, monitoring " << k.monitoring);
        // A new controller for each case, so that no selection is carried over.
        auto c = make();
        c->selectGroup(0, 1);
        c->setSelectedIDs(k.rows);
        if (k.monitoring)
            c->startMonitoring();
        const TPasspConfigActions &a = c->actions();
        EXPECT_EQ(a.EditPassp, k.edit);
        EXPECT_EQ(a.ClonePassp, k.clone);
        EXPECT_EQ(a.WriteValue, k.write);
        EXPECT_EQ(a.DeletePassp, k.del);
        EXPECT_EQ(a.AddPassp, !k.monitoring);
        EXPECT_EQ(a.AddGroup, !k.monitoring);
        EXPECT_EQ(a.DeleteGroup, !k.monitoring);
        EXPECT_EQ(a.GroupProperties, !k.monitoring);
        EXPECT_EQ(c->panelText(3), QStringLiteral("Выделено: %1").arg(k.rows.size()));
        // The monitoring state is shared by the program, so a case that left it on would affect
        // the next controller.
        c->stopMonitoring();
    }
}

TEST_F(PasspConfigTest, CloseMatrix)
{
    // The file and the store agree at first, so closing has nothing to ask.
    ASSERT_TRUE(SavePassports(folder));
    {
        auto c = make();
        EXPECT_TRUE(c->requestClose());
        EXPECT_TRUE(MessageScript::records().isEmpty());
    }
    // The file starts with two groups and a third is added to the store. Yes writes it, giving 3
    // and 3. Cancel leaves the file at 2 and the store at 3. No reloads the file, so the store
    // goes back to 2.
    const struct
    {
        QMessageBox::StandardButton answer;
        bool closes;
        int groupsInFile;
        int groupsInStore;
    } cases[] = {
        {QMessageBox::Yes, true, 3, 3},
        {QMessageBox::Cancel, false, 2, 3},
        {QMessageBox::No, true, 2, 2},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(MessageScript::buttonName(k.answer).toStdString());
        // Undoes the previous case, whose added group may be in the file, the store or both.
        SetUp();
        ASSERT_TRUE(SavePassports(folder));
        auto c = make();
        dialogs.groupAnswer = TGroupDialogData{"New", "Sim.B", 500};
        c->addOPCGroup();
        MessageScript::clear();
        MessageScript::pushAnswer(k.answer);
        EXPECT_EQ(c->requestClose(), k.closes);
        ASSERT_EQ(MessageScript::records().size(), 1);
        EXPECT_EQ(MessageScript::records().first().text, "Сохранить изменения?");
        // Read into a separate store, so the program's own store keeps the state that is checked
        // next.
        TPasspStore file;
        LoadPassportFile(file, PasspFilePath(folder));
        EXPECT_EQ(file.ConnectInfoCount(), k.groupsInFile);
        EXPECT_EQ(PasspStore().ConnectInfoCount(), k.groupsInStore);
    }
}

TEST_F(PasspConfigTest, DiscardReloadsAndPollingFindsTheNewPassports)
{
    ASSERT_TRUE(SavePassports(folder));
    PollingGroups().create();
    const int handle = CreatePollingGroup(100, 0, {}, {});
    TPassp record{};
    // Asks for analog passport 2 of group 1, the one deleted and reloaded below.
    record.Head = TPasspHead::make(0, PasspTypeAnalog, 1, 2);
    AddParamToPollingGroup(handle, &record);
    PasspStore().GetAnalogPassp(1, 2)->Value = 5;
    // Poll copies the passport's current value into the record, which proves the link before the
    // reload.
    PollingGroups().group(handle)->Poll();
    EXPECT_FLOAT_EQ(record.analogValue(), 5);

    auto c = make();
    c->selectGroup(0, 0);
    c->setSelectedIDs({2});
    MessageScript::pushAnswer(QMessageBox::Yes);
    c->deletePassports();
    EXPECT_FALSE(PasspStore().GetAnalogPassp(1, 2));
    // No discards the deletion by reading the file again, which makes a new passport object with
    // the same number.
    MessageScript::pushAnswer(QMessageBox::No);
    EXPECT_TRUE(c->requestClose());
    const TAnalogParamInfo *back = PasspStore().GetAnalogPassp(1, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->PasspName, "Analog 2");
    PollingGroups().group(handle)->Poll();
    // The old object held 5. Reading 0 shows that the group did not hold on to it.
    EXPECT_FLOAT_EQ(record.analogValue(), 0); // the reloaded passport's
    FreePollingGroup(handle);
}

TEST_F(PasspConfigTest, FailedSaveKeepsTheWindowAndApply)
{
    // A file where the folder should be: the save cannot create it.
    QDir().mkpath(WorkPath(""));
    // A plain file under the folder's name makes the save fail.
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto c = make();
    c->selectGroup(0, 1);
    c->addPassports();
    EXPECT_FALSE(c->apply());
    EXPECT_TRUE(c->applyEnabled());
    // ok() reports failure so that the window stays open, and Apply stays enabled because the
    // changes are still unsaved.
    EXPECT_FALSE(c->ok());
    EXPECT_TRUE(c->applyEnabled());
    MessageScript::clear();
    MessageScript::pushAnswer(QMessageBox::Yes);
    // The user agreed to save but the save failed, so closing is refused instead of losing the
    // changes.
    EXPECT_FALSE(c->requestClose());
    EXPECT_TRUE(c->applyEnabled());
    EXPECT_EQ(MessageScript::records().last().text, "Не удалось сохранить!");
    // With the obstacle gone the same changes can be saved: the failed attempts lost nothing.
    QFile::remove(folder);
    EXPECT_TRUE(c->ok());
    EXPECT_FALSE(c->applyEnabled());
}

TEST_F(PasspConfigTest, RefreshIntervalKeepsTheGroupPeriodRange)
{
    auto c = make();
    // With no group shown there is no period to use, so the lowest one is taken.
    EXPECT_EQ(c->refreshInterval(), MinGroupPeriod);
    g1->Period = 0;
    c->selectGroup(0, 0);
    EXPECT_EQ(c->refreshInterval(), MinGroupPeriod);
    g1->Period = 100000;
    // The group is not selected again after the change, so the interval must be worked out from
    // its current period at each call.
    EXPECT_EQ(c->refreshInterval(), MaxGroupPeriod);
    g1->Period = 500;
    c->setSelectedIDs({2});
    c->startMonitoring();
    c->writeValue();
    // Group, passport, kind, name and interval; 500 lies within the range and is passed on
    // unchanged.
    EXPECT_EQ(dialogs.written, "1/2/1/Analog 2/500");
    c->stopMonitoring();
}

// Against the in-process simulation server.
class PasspMonitorTest : public PasspConfigTest
{
protected:
    void SetUp() override
    {
        // The simulated server has to be registered before monitoring connects to it by the name
        // kept in the group.
        RegisterSims({{"Sim.A", R"({"organization": "flat", "minUpdateRate": 50, "items": [
          {"name": "Ramp", "type": "VT_R4", "access": "rw",
           "generator": {"kind": "ramp", "min": 0, "max": 100, "periodMs": 700}},
          {"name": "Raw", "type": "VT_R4", "access": "rw", "euLow": 4, "euHigh": 20, "value": 12},
          {"name": "ReadOnly", "type": "VT_R4", "access": "r", "value": 1},
          {"name": "Run", "type": "VT_BOOL", "access": "rw", "value": false}]})"}});
        PasspConfigTest::SetUp();
        // The base fixture's groups are dropped and a single group is built for the simulated
        // items. g1 is set anew; local belongs to the dropped store contents and must not be used
        // in these tests.
        PasspStore().InitPasspStore();
        g1 = Group(1, "Sim", "Sim.A", 100);
        Analog(g1, 1, "Ramp");
        TAnalogParamInfo *raw = Analog(g1, 2, "Raw");
        // Raw 4..20 is scaled to 0..100, so the item's value 12 shows as (12 - 4) / 16 * 100 = 50.
        raw->ProcessType = ProcessTypeLinear;
        raw->UpBorder = 100;
        raw->RequestServer.TagUpBorder = 20;
        raw->RequestServer.TagDownBorder = 4;
        raw->RequestServer.WriteAccess = true;
        TAnalogParamInfo *ro = Analog(g1, 3, "ReadOnly");
        // IsUse hands the decision to the server, which offers this item for reading only.
        ro->RequestServer.IsUse = true;
        Digit(g1, 1, "Run");
    }
};

TEST_F(PasspMonitorTest, MonitoringShowsMovingValues)
{
    auto c = make();
    c->selectGroup(0, 0);
    c->setSelectedIDs({1});
    c->startMonitoring();
    EXPECT_TRUE(PasspConfigMonitoring());
    EXPECT_TRUE(c->memo().join('\n').contains("Sim.A")) << c->memo().join('\n').toStdString();
    QSet<QString> seen;
    // The ramp repeats every 700 ms and the group's period is 100 ms, so three different values
    // turn up well within the 5 seconds. A single read could not tell a live value from a
    // constant.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            c->monitorTick();
            seen.insert(c->rows()[0].Cells[2]);
            return seen.size() >= 3;
        },
        5000));
    // Rows show three decimals, unlike the shortest form used by the write dialog.
    for (const QString &v : seen)
        EXPECT_TRUE(QRegularExpression("^-?\\d+\\.\\d{3}$").match(v).hasMatch()) << v.toStdString();
    EXPECT_EQ(c->rows()[0].Cells[6], "0");
    EXPECT_EQ(c->rows()[1].Cells[2], "50.000");
    // While monitoring, the first panel describes the selected tag's state instead of naming the
    // group.
    EXPECT_EQ(c->panelText(0), "Нормальная работа тега");
    // The root can be changed without stopping; the next tick fills the new rows.
    c->selectGroup(1, 0);
    c->monitorTick();
    EXPECT_EQ(c->rows()[0].Cells[2], "Откл.");
    c->stopMonitoring();
    EXPECT_FALSE(PasspConfigMonitoring());
    // Stopping clears the live cells, so no old value looks current, and the panel names the group
    // again.
    EXPECT_EQ(c->rows()[0].Cells[2], "");
    EXPECT_EQ(c->rows()[0].Cells[6], "");
    EXPECT_EQ(c->panelText(0), "Группа  Sim  [100 ms]");
}

TEST_F(PasspMonitorTest, ValueWriteDialog)
{
    auto c = make();
    c->startMonitoring();
    // The stamp is 0 until the first data arrives, and the dialog reads its starting value from
    // the store when shown.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return PasspStore().GetAnalogPassp(1, 2)->Timestamp != 0; }, 5000));
    {
        TFormTagSave dialog(1, 2, PasspKindAnalog, "Raw", 100);
        dialog.show();
        EXPECT_TRUE(dialog.timer()->isActive());
        // GeneralFloatText() gives "50", where the row of the same passport shows "50.000".
        EXPECT_EQ(dialog.valueField()->text(), "50");
        dialog.refresh();
        EXPECT_FALSE(dialog.dateEdit()->isEnabled());
        EXPECT_FALSE(dialog.timeEdit()->isEnabled());
        EXPECT_EQ(dialog.dateEdit()->date(), QDate::currentDate());
        dialog.analogEdit()->setValue(75);
        dialog.write();
        EXPECT_EQ(dialog.resultField()->text(), "OK");
        // 75 on 0..100 is raw 16 on 4..20.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qAbs(PasspStore().GetAnalogPassp(1, 2)->Value - 75) < 0.01; }, 5000));
    }
    {
        TFormTagSave dialog(1, 1, PasspKindDigit, "Run", 100);
        dialog.show();
        EXPECT_EQ(dialog.digitEdit()->currentText(), "Откл.");
        // Index 1 is on, which write() sends as 255.
        dialog.digitEdit()->setCurrentIndex(1);
        dialog.write();
        EXPECT_EQ(dialog.resultField()->text(), "OK");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return PasspStore().GetDigitPassp(1, 1)->Value != 0; }, 5000));
        // Called directly so that the check does not depend on when the dialog's timer ticks.
        dialog.refresh();
        EXPECT_EQ(dialog.valueField()->text(), "Вкл.");
    }
    {
        // Asked of the server, which grants reading only.
        TFormTagSave dialog(1, 3, PasspKindAnalog, "ReadOnly", 100);
        dialog.show();
        // The refusal is visible as soon as the dialog opens, before any attempt to write.
        EXPECT_FALSE(dialog.analogEdit()->isEnabled());
        EXPECT_EQ(dialog.resultField()->text(), NoWriteAccessText);
    }
    c->stopMonitoring();
    // Monitoring is off, so the timer must not run, and the interval of 0 is raised to the lowest
    // period.
    TFormTagSave idle(1, 2, PasspKindAnalog, "Raw", 0);
    idle.show();
    EXPECT_FALSE(idle.timer()->isActive());
    EXPECT_EQ(idle.timer()->interval(), MinGroupPeriod);
}

} // namespace
