/*
 * Gives each test a fresh project tree and its own fake host, and connects the package's shared
 * services to that host. SetUp writes the files, names the project file and then queries the
 * services. TearDown empties the shared set, because its pointers lead into a host that dies with
 * the fixture.
 */
#pragma once

// A project folder with scheme files, the viewer library from the build, and
// the package's services taken from a fake host.

#include "fakehost.h"
#include "htsdeform.h"
#include "messages.h"
#include "schemewrapservices.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

inline const QByteArray SmallScheme = R"(<scheme version="1" width="300" height="150">
  <rect x="10" y="10" width="100" height="50" fill="#00ff00"/></scheme>)";

class SchemeWrapFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        schemewrap::SetViewerLibraryPath(qEnvironmentVariable("SCHEMEVIEW_LIBRARY"));
        // The folder is named after the running test and removed first, so files left by an
        // earlier run can't affect the result.
        root = qEnvironmentVariable("SCOPIX_TEST_WORK") + "/" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        QDir(root).removeRecursively();
        project = root + "/Plant";
        QDir().mkpath(project + "/Station");
        QDir().mkpath(root + "/Other");
        write(project + "/Station/North.sde", SmallScheme);
        write(project + "/Top.sde", SmallScheme);
        write(root + "/Other/South.sde", SmallScheme);
        // A file that exists but holds no scheme, for the case where the name resolves and the
        // viewer still refuses the content.
        write(project + "/Foreign.sde", QByteArray::fromHex("d0cf11e0a1b11ae100000000"));
        host.projectFile = project + "/Plant.sop";
        ASSERT_TRUE(schemewrap::QueryHostServices(&host));
        scopix::MessageScript::clear();
    }
    void TearDown() override
    {
        schemewrap::HostServices() = {};
        scopix::MessageScript::clear();
    }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    static QList<scopix::MessageRecord> boxes() { return scopix::MessageScript::records(); }

    FakeHost host;
    QString root, project;
};
