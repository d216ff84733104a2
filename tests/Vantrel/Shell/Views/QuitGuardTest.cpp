// Closing the window quits the program when the tray item is off: while a translation runs, that close
// asks the same question as the Quit command, and a quit agreed to does not ask twice.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "Vantrel/Shell/Views/QuitGuard.hpp"
#include "tests/support/AnsweringAlerts.hpp"

namespace vantrel::app {
namespace {

const QString question = QStringLiteral("A translation is running: 12 of 36 done. Quit anyway?");

class QuitGuardTest : public ::testing::Test {
protected:
    QuitGuardTest() : quitsOnLastWindow(QApplication::quitOnLastWindowClosed()) {}
    ~QuitGuardTest() override { QApplication::setQuitOnLastWindowClosed(quitsOnLastWindow); }

    void startTranslation() {
        work.begin({"translation", "Quill Journal", 12, 36, {"de-DE"}, {"fr-CA", "ja"}});
    }
    void show(QWidget& widget) {
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    }

    const bool quitsOnLastWindow;
    RunningWork work;
    vantrel::testing::AnsweringAlerts alerts;
    QWidget window;
};

TEST_F(QuitGuardTest, ClosingTheLastWindowAsksWhileATranslationRuns) {
    QApplication::setQuitOnLastWindowClosed(true);
    QuitGuard guard(work, alerts, [] {});
    guard.guardClosing(window);
    startTranslation();
    show(window);

    alerts.answer = false;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(alerts.questions.size(), 1u);
    EXPECT_EQ(alerts.questions[0].title, question);
    EXPECT_EQ(alerts.questions[0].message, QString::fromUtf8(RunningWork::quitMessage));
    EXPECT_EQ(alerts.questions[0].action, QStringLiteral("Quit"));
    EXPECT_EQ(alerts.questions[0].role, Alerts::Role::destructive);

    alerts.answer = true;
    EXPECT_TRUE(window.close());
    EXPECT_EQ(alerts.questions.size(), 2u);
}

// Where closing does not quit, or nothing would be lost, the window closes without a word.
TEST_F(QuitGuardTest, ClosingThatLosesNothingDoesNotAsk) {
    struct Case {
        const char* name;
        bool running;
        bool quitsOnLastWindow;  // false: the tray item keeps the program running
        bool otherWindowOpen;
    };
    for (const auto& c :
         {Case{"nothing runs", false, true, false}, Case{"the tray item shows", true, false, false},
          Case{"another window stays open", true, true, true}}) {
        SCOPED_TRACE(c.name);
        RunningWork caseWork;
        if (c.running)
            caseWork.begin({"translation", "Quill Journal", 12, 36, {}, {}});
        vantrel::testing::AnsweringAlerts caseAlerts;
        QuitGuard caseGuard(caseWork, caseAlerts, [] {});
        QWidget closing, other;
        caseGuard.guardClosing(closing);
        QApplication::setQuitOnLastWindowClosed(c.quitsOnLastWindow);
        show(closing);
        if (c.otherWindowOpen)
            show(other);
        EXPECT_TRUE(closing.close());
        EXPECT_TRUE(caseAlerts.questions.empty());
    }
}

// The Quit command asks once: the windows it then closes do not ask again.
TEST_F(QuitGuardTest, TheQuitCommandAsksOnceAndClosesTheWindowWithoutAskingAgain) {
    QApplication::setQuitOnLastWindowClosed(true);
    int quits = 0;
    // As QApplication::quit does, the quit closes the windows.
    QuitGuard guard(work, alerts, [&] {
        ++quits;
        EXPECT_TRUE(window.close());
    });
    guard.guardClosing(window);
    startTranslation();
    show(window);

    alerts.answer = false;
    guard.quit();
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(window.isVisible());
    alerts.answer = true;
    guard.quit();
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(alerts.questions.size(), 2u);

    // The uninstall asked its own question first.
    show(window);
    guard.quitWithoutAsking();
    EXPECT_EQ(quits, 2);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(alerts.questions.size(), 2u);
}

}  // namespace
}  // namespace vantrel::app
