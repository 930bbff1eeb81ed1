// The server chooser against the simulation daemon on a second loopback
// address: the remote listing, a host without servers, and "Тест".

#include "opcclient.h"
#include "opcservers.h"
#include "passpstore.h"
#include "simfixture.h"

#include "daemonprocess.h"
#include "messages.h"
#include "qtgtest.h"
#include "remoteproxy.h"

#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace passpconfig::testing;
using namespace scopix;

namespace {

// Checks the whole remote path against a real daemon process: list the servers of a host, pick one
// in the chooser, test it, then try a host where no daemon was started.
TEST(ServerChooserRemoteTest, ListsAndTestsTheDaemonsServers)
{
    // Installed before the first remote listing, since both RemoteServerListing and the chooser
    // below have to reach the daemon through it.
    opcda::remote::InstallRemoteFactory();
    RegisterSims({{"Sim.Remote", SimConfig("flat", {}, R"(, "vendorInfo": "Remote maker")")},
                  {"Sim.Other", SimConfig("flat")}},
                 "remote.json");
    scopix::opcsimd::DaemonProcess daemon;
    ASSERT_TRUE(daemon.start(QStringLiteral("127.0.0.2"),
                             {QStringLiteral("--registration"), WorkPath("remote.json")}))
        << qPrintable(daemon.error());
    qputenv("SCOPIX_OPCSIMD_PORT", QByteArray::number(daemon.port()));
    // Writes an empty list to the default servers.json and reloads, so this process no longer has
    // the two simulations registered. What is listed below must come from the daemon, which was
    // given remote.json by path.
    RegisterSims({});

    const QList<TServerListingNode> nodes = RemoteServerListing("127.0.0.2");
    ASSERT_EQ(nodes.size(), 1);
    EXPECT_EQ(nodes[0].Title, "OPC DA 2.0 Remote");
    EXPECT_EQ(nodes[0].Servers, (QStringList{"Sim.Remote", "Sim.Other"})); // each put first

    TFormOPCServers chooser;
    chooser.hostEdit()->setText("127.0.0.2");
    chooser.runListing();
    EXPECT_EQ(chooser.caption()->text(), "OPC-сервера на удалённой машине:");
    ASSERT_EQ(chooser.tree()->topLevelItemCount(), 1);
    chooser.tree()->setCurrentItem(chooser.tree()->topLevelItem(0)->child(0));
    EXPECT_EQ(chooser.serverText(), "{127.0.0.2}Sim.Remote");
    // Drops earlier records so that the count of 1 covers only the message shown by test().
    MessageScript::clear();
    chooser.test();
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records().first().caption, "Сообщение");
    EXPECT_EQ(MessageScript::records().first().text, "Remote maker");

    // Nobody serves on this address.
    chooser.hostEdit()->setText("127.0.0.3");
    chooser.runListing();
    // A host without servers still gives one top-level row, which carries the message and has no
    // children.
    ASSERT_EQ(chooser.tree()->topLevelItemCount(), 1);
    EXPECT_EQ(chooser.tree()->topLevelItem(0)->text(0), "Sever not found");
    EXPECT_EQ(chooser.tree()->topLevelItem(0)->childCount(), 0);
    qunsetenv("SCOPIX_OPCSIMD_PORT");
}

} // namespace
