/*
 * Checks how the application object deals with exceptions from event handlers, how errors are
 * shown when no handler is set, and which texts Qt's standard buttons carry. Message boxes are
 * checked through MessageScript, which records them and supplies answers.
 */
#include "application.h"
#include "messages.h"
#include "qtgtest.h"

#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace scopix;

namespace {

// Throws from inside event() for a User event; other events are handled as usual.
class Thrower : public QObject
{
public:
    std::string what;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error(what);
        return QObject::event(e);
    }
};

} // namespace

TEST(ScopixApplication, AnExceptionFromAnEventReachesTheHandlerAndTheLoopGoesOn)
{
    QStringList seen;
    SetUncaughtExceptionHandler([&](const QString &m) { seen << m; });
    Thrower t;
    t.what = "Деление на ноль";
    QEvent e(QEvent::User);
    // The exception is caught on the way, so sendEvent returns normally, with false for an event
    // nobody handled.
    EXPECT_FALSE(QCoreApplication::sendEvent(&t, &e));
    // Through the event loop too: a timer handler that throws does not end the run.
    bool after = false;
    QTimer::singleShot(0, [] { throw std::logic_error("timer"); });
    // Due after the throwing timer, so it sets the flag only if the loop survived. It also ends
    // the loop, which would otherwise run on.
    QTimer::singleShot(5, [&] {
        after = true;
        QCoreApplication::quit();
    });
    QCoreApplication::exec();
    EXPECT_TRUE(after);
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Деление на ноль"), QStringLiteral("timer")}));
    // The handler refers to the local list seen, so it must be removed before the test returns.
    SetUncaughtExceptionHandler({});
}

TEST(ScopixApplication, WithoutAHandlerTheErrorIsShownExceptTheClipboardRefusal)
{
    MessageScript::clear();
    ReportUncaughtException(QStringLiteral("Cannot open clipboard"));
    EXPECT_TRUE(MessageScript::records().isEmpty());
    ReportUncaughtException(QStringLiteral("Ошибка доступа"));
    const auto recs = MessageScript::records();
    // An ASSERT, because recs[0] below needs a record to exist.
    ASSERT_EQ(recs.size(), 1);
    EXPECT_EQ(recs[0].caption, ErrorCaption);
    EXPECT_EQ(recs[0].text, QStringLiteral("Ошибка доступа"));
}

TEST(ScopixApplication, QtsOwnButtonsSpeakRussianWhileScriptsStillNameThemByRole)
{
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel |
                           QMessageBox::Ok);
    const auto text = [&](QMessageBox::StandardButton b) {
        // Qt marks the shortcut letter with an ampersand; without it the plain word can be
        // compared.
        return box.button(b)->text().remove(QLatin1Char('&'));
    };
    EXPECT_EQ(text(QMessageBox::Yes), QStringLiteral("Да"));
    EXPECT_EQ(text(QMessageBox::No), QStringLiteral("Нет"));
    EXPECT_EQ(text(QMessageBox::Cancel), QStringLiteral("Отмена"));

    MessageScript::enable();
    MessageScript::clear();
    // No differs from the Yes passed as the last argument of Ask, so getting No shows that the
    // queued answer was used.
    MessageScript::pushAnswer(QMessageBox::No);
    EXPECT_EQ(Ask(QStringLiteral("Вопрос"), QStringLiteral("Сохранить?"),
                  QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes),
              QMessageBox::No);
    ASSERT_EQ(MessageScript::records().size(), 1);
    EXPECT_EQ(MessageScript::records()[0].answer, QMessageBox::No);
}

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Must exist before the tests run, since they send events and build widgets.
    TScopixApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
