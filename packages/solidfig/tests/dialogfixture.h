#pragma once

// A project in a temporary folder with an empty model folder, the fake host's
// services taken, message boxes answered from the script.

#include "fakehost.h"
#include "messages.h"
#include "solidfigservices.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class DialogFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.projectFolder = dir.path() + '/';
        ASSERT_TRUE(solidfig::QueryHostServices(&host));
        folder = dir.path() + "/Scopix/GLScene/";
        ASSERT_TRUE(QDir().mkpath(folder));
        scopix::MessageScript::enable();
        scopix::MessageScript::clear();
        mnemo.resize(300, 300);
    }
    void TearDown() override { solidfig::ReleaseHostServices(); }
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QTemporaryDir dir;
    QString folder;
    FakeHost host;
    QWidget mnemo;
};
