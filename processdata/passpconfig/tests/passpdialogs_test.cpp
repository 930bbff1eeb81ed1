// The group dialog's names, the server chooser's host check and listings, the
// tag browser's browse and check boxes, and the value-write dialog.

#include "groupconfig.h"
#include "opcclient.h"
#include "opcservers.h"
#include "passpstore.h"
#include "passpwindowstate.h"
#include "simfixture.h"
#include "tagbrowse.h"
#include "tagbrowser.h"
#include "tagsave.h"

#include "messages.h"
#include "qtgtest.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <limits>

using namespace passpconfig::testing;
using namespace scopix;
using namespace scopix::opcda;

namespace {

TEST(GroupDialogTest, NamesDecoratedAndBack)
{
    // The decoration is two spaces and the period in brackets; the way back relies on exactly
    // those two spaces.
    EXPECT_EQ(DecoratedGroupName("Line1", 500), "Line1  [500 ms]");
    // The limit of 250 applies to the decorated text as a whole, so a name of 260 characters loses
    // its period suffix entirely.
    EXPECT_EQ(DecoratedGroupName(QString(260, 'a'), 100).size(), 250);
    // The way back cuts at the first "[" and drops two more characters for the spaces. In "Line1
    // [500 ms]" the bracket is at index 7, leaving 5 characters; in "ABC[x]  [100 ms]" it is at 3,
    // leaving just "A".
    const struct
    {
        const char *shown, *typed;
    } cases[] = {
        {"Line1  [500 ms]", "Line1"},
        {"A[x]  [100 ms]", ""}, // the typed "[" cuts two characters early
        {"AB[x]  [100 ms]", ""},
        {"ABC[x]  [100 ms]", "A"},
        {"Переменные", "Переменные"}, // no "[": whole
    };
    for (const auto &c : cases)
        EXPECT_EQ(UndecoratedGroupName(QString::fromUtf8(c.shown)), QString::fromUtf8(c.typed))
            << c.shown;
}

TEST(GroupDialogTest, PropertiesAndNewGroupMode)
{
    TFormGroupConfig dialog;
    EXPECT_EQ(dialog.property("PeriodMS").toInt(), 1000);
    // Longer than the limit of 250, so the name read back is cut and not refused.
    dialog.setProperty("NameGroup", QString(300, 'n'));
    dialog.setProperty("NameOPCServer", "Sim.A");
    dialog.setProperty("PeriodMS", 50);
    EXPECT_EQ(dialog.property("NameGroup").toString().size(), 250);
    EXPECT_EQ(dialog.property("NameOPCServer").toString(), "Sim.A");
    EXPECT_EQ(dialog.property("PeriodMS").toInt(), 100); // the spin's range

    // The new-group mode asks for the server first; its cancel cancels the dialog.
    struct Chooser : TFormGroupConfig
    {
        // An empty answer plays the user cancelling the server choice.
        QString answer;
        // Replaces the modal server window, so the new-group mode can be run with a prepared
        // answer.
        bool chooseServer(QString *server) override
        {
            if (answer.isEmpty())
                return false;
            *server = answer;
            return true;
        }
    };
    Chooser chosen;
    chosen.answer = "{host1}Sim.B";
    chosen.setNewGroup(true);
    chosen.show();
    // The server is asked for once the dialog is shown, so the test lets events run for up to two
    // seconds instead of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return chosen.nameOPCServer() == "{host1}Sim.B"; }, 2000));
    // The chosen server text, host prefix included, also becomes the proposed group name.
    EXPECT_EQ(chosen.nameGroup(), "{host1}Sim.B");
    EXPECT_TRUE(chosen.isVisible());

    Chooser cancelled;
    cancelled.setNewGroup(true);
    cancelled.show();
    // Hiding is the sign that the dialog has cancelled itself; the result is read only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !cancelled.isVisible(); }, 2000));
    EXPECT_EQ(cancelled.result(), QDialog::Rejected);
}

TEST(ServerChooserTest, HostCheck)
{
    // Two forms pass: a name of Latin letters and digits that starts with a letter, and four
    // numbers of 0 to 255 joined by dots. An empty host passes as well. Hyphens, dots inside
    // names, Cyrillic letters and a leading space are refused, the space not being trimmed.
    const struct
    {
        const char *host;
        bool valid;
    } cases[] = {
        {"", true},          {"host1", true},      {"H", true},
        {"1host", false},    {"my-host", false},   {"my.host", false},
        {"хост", false},     {"10.0.0.255", true}, {"10.0.0.256", false},
        {"10.0.0", false},   {"1.2.3.4.5", false}, {"10.0.0.1000", false},
        {"127.0.0.2", true}, {" host", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsValidHostText(QString::fromUtf8(c.host)), c.valid) << c.host;
    EXPECT_TRUE(IsLocalHostText("LOCALHOST"));
    EXPECT_TRUE(IsLocalHostText("127.0.0.1"));
    EXPECT_FALSE(IsLocalHostText("127.0.0.2"));
    EXPECT_EQ(ChosenServerText("", "Sim.A"), "Sim.A");
    // The host goes in braces before the server name; without a host the name stands alone, which
    // is how a local server is written.
    EXPECT_EQ(ChosenServerText("host1", "Sim.A"), "{host1}Sim.A");
}

TEST(ServerChooserTest, LocalListingOrder)
{
    const QByteArray sim = SimConfig("flat");
    // Key.Two is a key server with both versions and so belongs under all three titles. The mix of
    // single and double entries lets one registration check the order inside each title.
    RegisterSims({{"Key.One", sim, {"DA20"}, true},
                  {"Old.Server", sim, {"DA10"}, false},
                  {"Key.Two", sim, {"DA10", "DA20"}, true},
                  {"New.Server", sim, {"DA20"}, false}});
    // The versions are filled by putting each server first. For DA 2.0 the registration order
    // Key.One, Key.Two, New.Server therefore comes out reversed.
    const QList<TServerListingNode> nodes = LocalServerListing(ServerRegistry::machine());
    ASSERT_EQ(nodes.size(), 3);
    EXPECT_EQ(nodes[0].Title, "OPC Key");
    EXPECT_EQ(nodes[0].Servers, (QStringList{"Key.One", "Key.Two"})); // file order
    EXPECT_EQ(nodes[1].Title, "OPC DA 1.0");
    EXPECT_EQ(nodes[1].Servers, (QStringList{"Key.Two", "Old.Server"})); // each put first
    EXPECT_EQ(nodes[2].Title, "OPC DA 2.0");
    EXPECT_EQ(nodes[2].Servers, (QStringList{"New.Server", "Key.Two", "Key.One"}));

    // The window: capital LOCALHOST lists the local machine and empties the field.
    TFormOPCServers chooser;
    chooser.hostEdit()->setText("LOCALHOST");
    // The listing is run directly, with no wait for an event that would start it.
    chooser.runListing();
    EXPECT_TRUE(chooser.hostEdit()->text().isEmpty());
    EXPECT_EQ(chooser.caption()->text(), "OPC-сервера на локальной машине:");
    ASSERT_EQ(chooser.tree()->topLevelItemCount(), 3);
    EXPECT_TRUE(chooser.tree()->topLevelItem(0)->font(0).bold());
    EXPECT_FALSE(chooser.okButton()->isEnabled());
    chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(2));
    EXPECT_FALSE(chooser.okButton()->isEnabled()); // a title, not a server
    chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(2)->child(0));
    EXPECT_TRUE(chooser.okButton()->isEnabled());
    EXPECT_TRUE(chooser.testButton()->isEnabled());
    // The field was emptied by the listing, so the text carries no host prefix.
    EXPECT_EQ(chooser.serverText(), "New.Server");
    // Typing a host turns OK off, since the server still selected was listed for another host and
    // the two would be joined into one text.
    QTest::keyClick(chooser.hostEdit(), Qt::Key_X);
    EXPECT_FALSE(chooser.okButton()->isEnabled());

    // A bad host name is refused and the field keeps it, selected.
    MessageScript::clear();
    chooser.hostEdit()->setText("my-host");
    chooser.search();
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().text, "Ошибка ввода имени !");
    EXPECT_EQ(chooser.hostEdit()->selectedText(), "my-host");
    // The name is checked before the tree is touched, so the three titles of the earlier listing
    // are still there.
    EXPECT_EQ(chooser.tree()->topLevelItemCount(), 3);
}

TEST(ServerChooserTest, TestAsksTheServerStatus)
{
    // The third argument of SimConfig is a piece of JSON added to the configuration, so it has to
    // begin with its own comma.
    RegisterSims({{"Sim.Running", SimConfig("flat", {}, R"(, "vendorInfo": "Maker 1")")},
                  {"Sim.Failed", SimConfig("flat", {}, R"(, "state": "failed")")}});
    scopix::opcclient::TOPCClient client(PasspStore());
    QString vendor;
    EXPECT_TRUE(TestOPCServer(client, "Sim.Running", &vendor));
    EXPECT_EQ(vendor, "Maker 1");
    EXPECT_FALSE(TestOPCServer(client, "Sim.Failed", &vendor));
    // A server that is not registered gives the same false as one that reports a failed state.
    EXPECT_FALSE(TestOPCServer(client, "No.Such", &vendor));

    TFormOPCServers chooser;
    chooser.runListing();
    MessageScript::clear();
    for (const char *server : {"Sim.Running", "Sim.Failed"}) {
        // Servers are children of the version titles, so the search has to be recursive. A server
        // can stand under several titles; the first hit is enough.
        const auto found = chooser.tree()->findItems(server, Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        chooser.tree()->setCurrentItem(found.first());
        // The test button's action works on the current tree item, which is why it is set just
        // before.
        chooser.test();
    }
    const auto records = MessageScript::records();
    // One message for each server in the order of the loop: vendor text on success, a warning
    // naming the server on failure.
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].caption, "Сообщение");
    EXPECT_EQ(records[0].text, "Maker 1");
    EXPECT_EQ(records[0].icon, QMessageBox::Information);
    EXPECT_EQ(records[1].caption, "Внимание");
    EXPECT_EQ(records[1].text, "Не удалось получить статус OPC-сервера Sim.Failed");
}

// Texts of a browsed tree, one line per node, indented by depth.
void Outline(const std::vector<TTagNode> &nodes, int depth, QStringList *out)
{
    for (const TTagNode &n : nodes) {
        // Two spaces for each level make the nesting part of the compared text, so a node hung
        // under the wrong parent fails the comparison.
        QString line = QString(depth * 2, ' ') + n.Text;
        // Leaves also print item ID, type code and type text; branches have just the image number.
        // A changed field thus shows up in the expected lists.
        if (!n.Branch)
            line += QStringLiteral(" = %1 %2 [%3] #%4")
                        .arg(n.ItemID)
                        .arg(n.TypeCode)
                        .arg(n.TypeText)
                        .arg(n.Image);
        else
            line += QStringLiteral(" #%1").arg(n.Image);
        out->append(line);
        // The children follow their parent directly in the same list, one level deeper, which
        // keeps the order of the tree.
        Outline(n.Children, depth + 1, out);
    }
}

// Browses a server with a client of its own and returns the outline. The caller can ask for the
// success flag and the log, and leave out either.
QStringList Browse(const QString &server, bool *ok = nullptr, QStringList *log = nullptr)
{
    scopix::opcclient::TOPCClient client(PasspStore());
    QStringList ownLog;
    // The browse is given a list in any case; a caller not interested in the log gets a local one
    // that is thrown away.
    const TTagBrowseResult r = BrowseServerTags(client, server, log ? log : &ownLog);
    if (ok)
        *ok = r.Ok;
    QStringList out;
    Outline(r.Roots, 0, &out);
    return out;
}

TEST(TagBrowseTest, HierarchicalFlatAndLimaco)
{
    // The third server has hierarchical browsing but a flat item list. Just its name makes it
    // different, so it shows whether the name decides the way of browsing.
    RegisterSims({{"Sim.Tree", SimConfig("hierarchical")},
                  {"Sim.Flat", SimConfig("flat")},
                  {"Sim.LIMACO", SimConfig("hierarchical", FlatItems)}});
    bool ok = false;
    // At each level leaves come before branches, hence Top first. The text is the short name and
    // the ID the full path. The type codes are VARTYPE values, for example 4 for VT_R4 and 11 for
    // VT_BOOL; Boolean leaves get image 5, other known numbers 4.
    EXPECT_EQ(Browse("Sim.Tree", &ok),
              (QStringList{"Top = Top 18 [unsigned short] #4", "Boiler #1",
                           "  Temp = Boiler.Temp 4 [4 byte real] #4",
                           "  Count = Boiler.Count 3 [4 byte signed int] #4",
                           "  Burner = Boiler.Burner 11 [boolean (0/-1)] #5",
                           "  Label = Boiler.Label 8 [binary string] #6", "Pump #1",
                           "  Speed = Pump.Speed 5 [8 byte real] #4",
                           "  Run = Pump.Run 11 [boolean (0/-1)] #5"}));
    EXPECT_TRUE(ok);
    // A flat browse puts every leaf under one Device branch and uses the full ID as its text. The
    // two ways differ in type texts too: code 8 is "binary string" in the tree and an unknown type
    // here, with the same image 6.
    const QStringList flat{"Device #1",
                           "  Boiler.Temp = Boiler.Temp 4 [4 byte real] #4",
                           "  Boiler.Count = Boiler.Count 3 [4 byte signed int] #4",
                           "  Boiler.Burner = Boiler.Burner 11 [boolean (0/-1)] #5",
                           "  Boiler.Label = Boiler.Label 8 [неизвестный тип тега] #6",
                           "  Pump.Speed = Pump.Speed 5 [8 byte real] #4",
                           "  Pump.Run = Pump.Run 11 [boolean (0/-1)] #5",
                           "  Top = Top 18 [unsigned short] #4"};
    EXPECT_EQ(Browse("Sim.Flat", &ok), flat);
    EXPECT_TRUE(ok);
    // Named LIMACO: flat although the server browses hierarchically (its
    // leaves would otherwise stand at the top).
    EXPECT_EQ(Browse("Sim.LIMACO", &ok), flat);
    EXPECT_TRUE(ok);
}

TEST(TagBrowseTest, PropertyOneAndMissingInterfaces)
{
    // Each item tries one answer to the data type property: a known type name, an unknown one, and
    // none. The last two have a good type but fail to give an item ID or give an empty one, and
    // appear in none of the results.
    const QByteArray items = R"([
      {"name": "AsText", "type": "VT_R4", "cdt": "double"},
      {"name": "OtherText", "type": "VT_R4", "cdt": "whatever"},
      {"name": "NoCdt", "type": "VT_R4", "cdt": null},
      {"name": "NoId", "type": "VT_R4", "faults": {"getItemId": "E_FAIL"}},
      {"name": "EmptyId", "type": "VT_R4", "faults": {"getItemIdEmpty": true}}
    ])";
    // Takes the property interface away, so the same items can be browsed with no way of asking
    // for their type.
    const QByteArray noProps = R"(, "faults": {"missingInterfaces": ["IOPCItemProperties"]})";
    RegisterSims({{"Sim.Tree", SimConfig("hierarchical", items)},
                  {"Sim.Flat", SimConfig("flat", items)},
                  {"Sim.TreeNoProps", SimConfig("hierarchical", items, noProps)},
                  {"Sim.FlatNoProps", SimConfig("flat", items, noProps)}});
    bool ok = false;
    // The hierarchical browse understands a type given as text: "double" becomes 5. A text it does
    // not know becomes 13, and a missing value 0; both are shown as unknown.
    EXPECT_EQ(Browse("Sim.Tree", &ok),
              (QStringList{"AsText = AsText 5 [8 byte real] #4",
                           "OtherText = OtherText 13 [неизвестный тип тега] #6",
                           "NoCdt = NoCdt 0 [неизвестный тип тега] #6"}));
    EXPECT_TRUE(ok);
    // Flat: a text property is no number and gives 0; the browse goes on.
    EXPECT_EQ(Browse("Sim.Flat", &ok),
              (QStringList{"Device #1", "  AsText = AsText 0 [неизвестный тип тега] #6",
                           "  OtherText = OtherText 0 [неизвестный тип тега] #6",
                           "  NoCdt = NoCdt 0 [неизвестный тип тега] #6"}));
    EXPECT_TRUE(ok);
    // Hierarchical without the properties: every leaf is skipped.
    EXPECT_TRUE(Browse("Sim.TreeNoProps", &ok).isEmpty());
    // Skipped leaves are not a failure: the result is empty and still Ok.
    EXPECT_TRUE(ok);
    // The flat browse keeps its leaves without the properties: the Device line and the three items
    // that have an ID make four.
    EXPECT_EQ(Browse("Sim.FlatNoProps", &ok).size(), 4);
}

TEST(TagBrowseTest, FailuresFailTheWholeBrowse)
{
    // A can be read completely, while entering B fails, so the result shows both what was
    // collected before the fault and where it stopped.
    const QByteArray items = R"([
      {"name": "A", "items": [{"name": "X", "type": "VT_R4"}]},
      {"name": "B", "faults": {"changeDown": "E_FAIL"}, "items": [{"name": "Y", "type": "VT_R4"}]}
    ])";
    RegisterSims(
        {{"Sim.ChangeFails", SimConfig("hierarchical", items)},
         {"Sim.NoEnum",
          SimConfig("hierarchical", PlantItems, R"(, "faults": {"browseNoEnumerator": true})")},
         {"Sim.NoBrowse",
          SimConfig("hierarchical", PlantItems,
                    R"(, "faults": {"missingInterfaces": ["IOPCBrowseServerAddressSpace"]})")}});
    // Starts as true, so the first false below must have been set by the browse.
    bool ok = true;
    // Items read before the fault stay.
    EXPECT_EQ(Browse("Sim.ChangeFails", &ok),
              (QStringList{"A #1", "  X = A.X 4 [4 byte real] #4", "B #1"}));
    EXPECT_FALSE(ok);
    Browse("Sim.NoEnum", &ok);
    EXPECT_FALSE(ok);
    QStringList log;
    scopix::opcclient::TOPCClient client(PasspStore());
    // Called without the Browse helper, which passes on just the Ok flag and not Connected.
    const TTagBrowseResult r = BrowseServerTags(client, "Sim.NoBrowse", &log);
    // A server without the browsing interface counts as not connected, and the log gives the
    // reason.
    EXPECT_FALSE(r.Connected);
    EXPECT_TRUE(log.join('\n').contains("просмотра")) << log.join('\n').toStdString();
}

// A server whose one branch contains itself.
class LoopingSpace : public IOPCBrowseServerAddressSpace
{
public:
    // Offers no further interfaces, so the browse has to manage with this one.
    std::shared_ptr<IUnknown> QueryInterface(const IID &) override { return {}; }
    HRESULT QueryOrganization(OPCNAMESPACETYPE *o) override
    {
        *o = OPC_NS_HIERARCHIAL;
        return S_OK;
    }
    // Every move succeeds, so the space itself gives the browse no reason to stop.
    HRESULT ChangeBrowsePosition(OPCBROWSEDIRECTION d, const QString &) override
    {
        // Any direction other than down counts as one step up.
        depth += d == OPC_BROWSE_DOWN ? 1 : -1;
        // The greatest depth is kept apart, because the current depth falls again as the browse
        // climbs back.
        maxDepth = std::max(maxDepth, depth);
        return S_OK;
    }
    HRESULT BrowseOPCItemIDs(OPCBROWSETYPE type, const QString &, VARTYPE, DWORD,
                             std::unique_ptr<IEnumString> *names) override
    {
        // Hands out its whole content on the first call and nothing afterwards. The requested
        // count can be ignored because there is at most one name.
        struct One : IEnumString
        {
            QStringList left;
            HRESULT Next(DWORD, QStringList *out) override
            {
                *out = left;
                left.clear();
                // By COM convention S_FALSE means fewer names than requested, that is, the end of
                // the list; the names delivered with it still count.
                return S_FALSE;
            }
            HRESULT Reset() override { return S_OK; }
        };
        auto e = std::make_unique<One>();
        // The same branch is reported at any depth, which is what makes the space endless. There
        // are no leaves, so their enumerator stays empty and the call returns S_FALSE.
        if (type == OPC_BRANCH)
            e->left = {"Self"};
        *names = std::move(e);
        return type == OPC_BRANCH ? S_OK : S_FALSE;
    }
    HRESULT GetItemID(const QString &name, QString *id) override
    {
        *id = name;
        return S_OK;
    }
    int depth = 0;
    int maxDepth = 0;
};

TEST(TagBrowseTest, LoopingAddressSpaceFailsInsteadOfExhaustingTheStack)
{
    auto space = std::make_shared<LoopingSpace>();
    // The browse is set up directly on the interface, with no registered server or client in
    // between.
    TTagBrowse browse(space, nullptr);
    std::vector<TTagNode> roots;
    EXPECT_FALSE(browse.BrowseHierarchical(&roots));
    // Equality shows that the depth limit ended the descent: the browse went down to MaxDepth and
    // not a step further.
    EXPECT_EQ(space->maxDepth, TTagBrowse::MaxDepth);
    // The branches read before the limit stay in the result, nested under one root.
    ASSERT_EQ(roots.size(), 1u);
}

TEST(TagBrowserTest, ChecksTogglesAndCounters)
{
    RegisterSims({{"Sim.Tree", SimConfig("hierarchical")}});
    // Has to be set before the window is created, which takes its width from here. 600 differs
    // from the default of 540, so the check below cannot pass by chance.
    TagBrowserSizes().Width = 600;
    scopix::opcclient::TOPCClient client(PasspStore());
    TFormTreeTagOPC browser(client, "Sim.Tree");
    browser.show();
    EXPECT_EQ(browser.width(), 600);
    // Just leaves count as tags: Top, four under Boiler and two under Pump make 7.
    EXPECT_EQ(browser.totalText(), " Всего тегов: 7");
    // The wording for zero differs from the one for a positive count, "Выделено тегов", checked
    // further down.
    EXPECT_EQ(browser.checkedText(), " Выделенных тегов: 0");
    EXPECT_FALSE(browser.okButton()->isEnabled());
    QTreeWidget *tree = browser.tree();
    // Index 1, because the leaf Top comes before the branches.
    QTreeWidgetItem *boiler = tree->topLevelItem(1);
    ASSERT_EQ(boiler->text(0), "Boiler");
    EXPECT_TRUE(boiler->isExpanded());

    // A branch checks its leaves; one leaf off grays the branch.
    boiler->setCheckState(0, Qt::Checked);
    EXPECT_EQ(browser.checkedCount(), 4);
    EXPECT_EQ(browser.checkedText(), " Выделено тегов: 4");
    EXPECT_TRUE(browser.okButton()->isEnabled());
    // Three of four leaves remain checked, which is neither all nor none.
    boiler->child(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(boiler->checkState(0), Qt::PartiallyChecked);
    // Space toggles the current item.
    tree->setCurrentItem(boiler->child(0));
    QTest::keyClick(tree, Qt::Key_Space);
    // With the fourth leaf back the branch turns from partial to checked by itself.
    EXPECT_EQ(boiler->checkState(0), Qt::Checked);
    boiler->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(browser.checkedCount(), 0);

    // The discrete button twice: no Boolean left, OK off again.
    browser.booleanButton()->click();
    // The Booleans are Boiler.Burner and Pump.Run. Pump also holds Speed, which stays off, so that
    // branch is partial.
    EXPECT_EQ(browser.checkedCount(), 2);
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::PartiallyChecked);
    browser.booleanButton()->click();
    EXPECT_EQ(browser.checkedCount(), 0);
    EXPECT_FALSE(browser.okButton()->isEnabled());

    // The two buttons add up: the numbers Top, Temp, Count and Speed from the first, Label from
    // the second.
    browser.analogButton()->click();
    browser.otherButton()->click();
    const QList<TCheckedTag> checked = browser.checkedLeaves();
    QStringList ids;
    for (const TCheckedTag &t : checked)
        ids << t.ItemID;
    // The leaves come in tree order and not in the order of the clicks: Label, checked last,
    // stands before Pump.Speed. Branches are left out.
    EXPECT_EQ(ids,
              (QStringList{"Top", "Boiler.Temp", "Boiler.Count", "Boiler.Label", "Pump.Speed"}));
    EXPECT_EQ(checked.first().Text, "Top");

    browser.resize(700, 500);
    // The size is kept on cancel as well, not just when tags are accepted.
    browser.reject();
    EXPECT_EQ(TagBrowserSizes().Width, 700);
    ResetPasspWindowSizes();
    EXPECT_EQ(TagBrowserSizes().Width, 540);
}

TEST(TagBrowserTest, FailedBrowseSaysSo)
{
    const QByteArray items = R"([{"name": "B", "faults": {"changeDown": "E_FAIL"}, "items": []}])";
    RegisterSims({{"Sim.ChangeFails", SimConfig("hierarchical", items)}});
    scopix::opcclient::TOPCClient client(PasspStore());
    MessageScript::clear();
    TFormTreeTagOPC browser(client, "Sim.ChangeFails");
    browser.show();
    // One failed branch gives one message for the whole browse.
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().caption, "Ошибка!");
    EXPECT_EQ(MessageScript::records().first().text,
              "Ошибка при просмотре адресного пространства OPC-сервера!");

    MessageScript::clear();
    TFormTreeTagOPC missing(client, "No.Such.Server");
    missing.show();
    // A server that cannot be reached opens no message box, unlike a browse that fails on the way;
    // the reason goes to the window's log and the tree stays empty.
    EXPECT_TRUE(MessageScript::records().isEmpty());
    EXPECT_EQ(missing.tree()->topLevelItemCount(), 0);
    EXPECT_FALSE(missing.log().isEmpty());
}

TEST(TagSaveTest, NewValueMustBeAFinite32BitReal)
{
    // Spaces around the number are allowed, a decimal comma is not. The largest finite 32-bit
    // value is about 3.4028e38, so 3.4e38 passes and 1e39 is refused rather than turned into
    // infinity.
    const struct
    {
        const char *text;
        std::optional<float> value;
    } cases[] = {
        {"1.5", 1.5F},          {"-0.25", -0.25F},     {" 42 ", 42.0F},       {"1,5", std::nullopt},
        {"", std::nullopt},     {"abc", std::nullopt}, {"inf", std::nullopt}, {"nan", std::nullopt},
        {"1e39", std::nullopt}, {"3.4e38", 3.4e38F},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseTagValue(c.text), c.value) << c.text;
    // The text has to hide the rounding of a float: 0.1F is really about 0.100000001, yet "0.1" is
    // shown. Whole numbers get no decimal point.
    EXPECT_EQ(GeneralFloatText(0.1F), "0.1");
    EXPECT_EQ(GeneralFloatText(12.0F), "12");
}

// For analog values ServerWriteAccess is enough while RequestServer.IsUse is on. With IsUse off it
// does not suffice, and RequestServer.WriteAccess is needed.
TEST(TagSaveTest, WriteRules)
{
    TAnalogParamInfo a;
    a.RequestServer.IsUse = true;
    EXPECT_FALSE(AnalogWritable(a));
    a.ServerWriteAccess = true;
    EXPECT_TRUE(AnalogWritable(a));
    a.RequestServer.IsUse = false;
    EXPECT_FALSE(AnalogWritable(a));
    a.RequestServer.WriteAccess = true;
    EXPECT_TRUE(AnalogWritable(a));
    TDigitParamInfo d;
    // For discrete values RequestServer is one number: 0 follows ServerWriteAccess, 1 forbids
    // writing in both cases, 2 and 3 allow it in both.
    for (int rs = 0; rs < 4; ++rs) {
        d.RequestServer = std::uint8_t(rs);
        d.ServerWriteAccess = false;
        EXPECT_EQ(DigitWritable(d), rs >= 2) << rs;
        d.ServerWriteAccess = true;
        EXPECT_EQ(DigitWritable(d), rs != 1) << rs;
    }
}

} // namespace
