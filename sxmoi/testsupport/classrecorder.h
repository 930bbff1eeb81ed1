#pragma once

// A registration callback for package tests: records the last class a
// package registered and answers as the test says.

#include "fakehost.h"
#include "packageabi.h"
#include "sxintf.h"

#include <QIcon>
#include <QLibrary>
#include <QSize>
#include <QString>
#include <QUuid>

#include <gtest/gtest.h>

struct RegisteredClass
{
    QUuid id;
    TMOClassRef cls = nullptr;
    QString name, comments, page;
    QSize iconSize;
    int calls = 0;
};

inline RegisteredClass g_reg;
// What the callback answers.
inline bool g_answer = true;

inline bool RecordClass(QUuid ID, TMOClassRef Class, const char *Name, const char *Comments,
                        const QIcon *Icon, const char *PalettePage)
{
    ++g_reg.calls;
    g_reg.id = ID;
    g_reg.cls = Class;
    g_reg.name = QString::fromUtf8(Name);
    g_reg.comments = QString::fromUtf8(Comments);
    g_reg.page = QString::fromUtf8(PalettePage);
    g_reg.iconSize = Icon ? Icon->actualSize(QSize(32, 32)) : QSize();
    return g_answer;
}

// The package's registration routine, or nullptr when lib cannot load File.
inline TRegisterAllMnemoClassesProc LoadPackage(QLibrary &lib, const QString &file)
{
    lib.setFileName(file);
    if (!lib.load())
        return nullptr;
    return reinterpret_cast<TRegisterAllMnemoClassesProc>(
        lib.resolve(RegisterAllMnemoClassesExport));
}

// Loads the package named by the environment variable Env before each test
// and clears what the callback recorded.
class PackageTest : public ::testing::Test
{
protected:
    explicit PackageTest(const char *env) : m_env(env) {}
    void SetUp() override
    {
        reg = LoadPackage(lib, qEnvironmentVariable(m_env));
        ASSERT_NE(reg, nullptr) << lib.errorString().toStdString();
        g_reg = {};
        g_answer = true;
    }

    // Registration against a host that refuses the service at refused of
    // order: it fails, registers nothing and asks for nothing after it.
    void ExpectRefusalStops(const QList<QUuid> &order, int refused)
    {
        SCOPED_TRACE(refused);
        g_reg = {};
        FakeHost host({order.at(refused)});
        EXPECT_FALSE(reg(&RecordClass, &host));
        EXPECT_EQ(g_reg.calls, 0);
        EXPECT_EQ(host.asked, order.mid(0, refused + 1));
    }

    struct TExpectedClass
    {
        QUuid id;
        const char *className;
        QString name;
        QString comments;
    };
    // Registration against a host with every service: it asks for them in
    // order and registers exactly one class, described as expected.
    void ExpectRegistersWithEveryService(const QList<QUuid> &order, const TExpectedClass &e)
    {
        FakeHost host;
        ASSERT_TRUE(reg(&RecordClass, &host));
        EXPECT_EQ(host.asked, order);
        ASSERT_EQ(g_reg.calls, 1);
        EXPECT_EQ(g_reg.id, e.id);
        ASSERT_NE(g_reg.cls, nullptr);
        EXPECT_STREQ(g_reg.cls->className(), e.className);
        EXPECT_TRUE(IsMOControlClass(g_reg.cls));
        EXPECT_EQ(g_reg.name, e.name);
        EXPECT_EQ(g_reg.comments, e.comments);
        EXPECT_EQ(g_reg.page, "Дополнительные");
        EXPECT_EQ(g_reg.iconSize, QSize(32, 32)) << "icon resource missing";
    }

    QLibrary lib;
    TRegisterAllMnemoClassesProc reg = nullptr;

private:
    const char *m_env;
};
