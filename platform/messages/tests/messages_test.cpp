/*
 * Checks scripted mode through the public message functions, with no box on screen. The answer
 * queue and the records belong to the whole process, so a test that counts records depends on what
 * ran before it and clears them at its start or end. The first test also needs the environment's
 * answer still waiting when it begins.
 */
#include "messages.h"
#include "qtgtest.h"

#include <gtest/gtest.h>

using namespace scopix;

// The environment of this test says SCOPIX_MESSAGES=script and answers "No" first.
TEST(MessageScript, AnswersFromEnvironmentThenPushedThenDefault)
{
    ASSERT_TRUE(MessageScript::enabled());
    EXPECT_EQ(Ask("Q", "first", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::No);
    // The environment's one answer is used up by now, so the default Yes answers.
    EXPECT_EQ(Ask("Q", "second", QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::Yes);
    MessageScript::pushAnswer(QMessageBox::Cancel);
    EXPECT_EQ(Ask("Q", "third", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                  QMessageBox::Yes),
              QMessageBox::Cancel);
    // An answer the box does not offer falls back to its default.
    MessageScript::pushAnswer(QMessageBox::Retry);
    EXPECT_EQ(Ask("Q", "fourth", QMessageBox::Yes | QMessageBox::No, QMessageBox::No),
              QMessageBox::No);
    const auto recs = MessageScript::records();
    ASSERT_EQ(recs.size(), 4);
    EXPECT_EQ(recs[0].text, QStringLiteral("first"));
    EXPECT_EQ(recs[2].answer, QMessageBox::Cancel);
    MessageScript::clear();
}

TEST(MessageScript, ErrorAndWarningCaptions)
{
    MessageScript::clear();
    // These boxes offer Ok alone, so a leftover answer such as No would still end as Ok.
    EXPECT_EQ(ShowError("bad"), QMessageBox::Ok);
    EXPECT_EQ(ShowWarning("careful"), QMessageBox::Ok);
    const auto recs = MessageScript::records();
    ASSERT_EQ(recs.size(), 2);
    EXPECT_EQ(recs[0].caption, QStringLiteral("ScopixOPC: Ошибка!"));
    EXPECT_EQ(recs[0].icon, QMessageBox::Critical);
    EXPECT_EQ(recs[1].caption, QStringLiteral("ScopixOPC: Предупреждение"));
    EXPECT_EQ(recs[1].icon, QMessageBox::Warning);
}

TEST(MessageScript, ButtonNames)
{
    EXPECT_EQ(MessageScript::buttonFromName("yes"), QMessageBox::Yes);
    EXPECT_EQ(MessageScript::buttonFromName("Cancel"), QMessageBox::Cancel);
    EXPECT_EQ(MessageScript::buttonFromName("maybe"), QMessageBox::NoButton);
    EXPECT_EQ(MessageScript::buttonName(QMessageBox::No), QStringLiteral("No"));
}
