/*
 * Gives the tree tests a common start: SetUp writes FixtureList into a fresh folder, connects the
 * host to the model and loads the list, so the filling is recorded too. Tests then steer the model
 * through the host's public fields, current and renamed, and read the outcome from calls, Texts
 * and Bytes.
 */
#pragma once

// A project tree filled from a small mnemo list file, with a host that records
// what the tree tells it.

#include "projecttreemodel.h"

#include "messages.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>

#include <gtest/gtest.h>

namespace treetest {

using namespace scopix;

const QString G1 = "11111111-0000-0000-0000-000000000001";
const QString G2 = "22222222-0000-0000-0000-000000000002";
const QString G3 = "33333333-0000-0000-0000-000000000003";
const QString G4 = "44444444-0000-0000-0000-000000000004";

// The name goes into the XML unescaped, so it must not hold characters such as & or <.
inline QString ListMnemo(const QString &id, const QString &name, bool popUp = false,
                         bool eng = false)
{
    return "<Mnemo ID=\"" + id + "\"><Name>" + name + "</Name><Comments>о " + name +
           "</Comments><Engineering>" + (eng ? "true" : "false") + "</Engineering><PopUp>" +
           (popUp ? "true" : "false") +
           "</PopUp><AutoLoad>false</AutoLoad><ParamList><FlowletPar>$00$01$01$0007</FlowletPar>"
           "</ParamList></Mnemo>";
}

// Root: Насосная (branch: Насос 1, Насос 2 eng), Пусто (branch: Вложенная (empty)),
// Окна (branch: only the pop-up), Общая (directly under the root).
const QString FixtureList =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MnemoList ProjectName=\"Проект\">"
    "<Branch Name=\"Насосная\">" +
    ListMnemo(G1, "Насос 1") + ListMnemo(G2, "Насос 2", false, true) +
    "</Branch><Branch Name=\"Пусто\"><Branch Name=\"Вложенная\"/></Branch>"
    "<Branch Name=\"Окна\">" +
    ListMnemo(G3, "Всплывающая", true) + "</Branch>" + ListMnemo(G4, "Общая") + "</MnemoList>\n";

// Notifications share one list, so that their order can be checked; CurrentMnemoID and UpdateEntry
// leave no entry in it.
class RecordingHost : public TNullProjectTreeHost
{
public:
    void MnemoListCleared() override { calls << "cleared"; }
    void MnemoAdded(const TMnemoListEntry &e) override { calls << "added " + e.Name; }
    QUuid CurrentMnemoID() const override { return current; }
    void CurrentMnemoLeftTree() override
    {
        calls << "left tree";
        // The pop-up counts as unloaded, so a further switch does not hand it back again.
        current = QUuid();
    }
    void HistoryReset() override { calls << "history reset"; }
    void UpdateEntry(TMnemoListEntry &e) override
    {
        // Entries without a new name pass unchanged, so by default the list is written as the tree
        // holds it.
        if (renamed.contains(e.ID))
            e.Name = renamed.value(e.ID);
    }
    QStringList calls;
    QUuid current;
    QHash<QUuid, QString> renamed;
};

class ProjectTree : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MessageScript::enable();
        MessageScript::clear();
        // One folder per test name, below the folder the environment variable has to give.
        dir = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // A backup or blocking file left by an earlier run would change the results.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir + "/Scopix/Mnemos");
        project = dir + "/p.sop";
        listFile = dir + "/Scopix/Mnemos/MnemoList.xml";
        QFile f(listFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(FixtureList.toUtf8());
        f.close();
        // Before the loading, or the filling would not appear in host.calls.
        model.SetHost(&host);
        TMnemoListFile::LoadMnemoList(project, "Проект", model);
    }
    QStringList Texts(const QList<TTreeNode *> &nodes) const
    {
        // The level gives the number of dots: the root has none, a mnemo in a top branch two.
        QStringList out;
        for (const TTreeNode *n : nodes)
            out << QString(n->Level(), '.') + n->text;
        return out;
    }
    QByteArray Bytes(const QString &path) const
    {
        QFile f(path);
        // A file that cannot be opened gives the same empty result as an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString dir, project, listFile;
    // Declared before the model and so destroyed after it, as the model keeps a plain pointer to
    // the host.
    RecordingHost host;
    TProjectTreeModel model;
};

} // namespace treetest
