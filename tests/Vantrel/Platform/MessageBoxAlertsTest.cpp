/*
 * Opens real message boxes with a text that looks like HTML and checks that the user would read it
 * literally, with no link in it. Since each box blocks its caller, a timer set beforehand reads
 * the label and presses a button from inside the box's own event loop.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>

#include "Vantrel/Platform/MessageBoxAlerts.hpp"

namespace vantrel::app {
namespace {

// What the open box's informative label shows, read once the box is up; then the box is closed with
// the button named `press`.
struct Shown {
    QString text;
    bool link = false;
};

// Call this before opening the box, and keep shown alive until it closes. press must equal a
// button's text, or the box stays open and the caller stays blocked.
void readAndClose(Shown& shown, const QString& press) {
    QTimer::singleShot(0, [&shown, press] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"));
        ASSERT_NE(label, nullptr);
        // Follows QLabel's own choice of format: under AutoText, a text that looks rich is read as
        // HTML, so the message's "<a href" would vanish from the plain text and turn up as a link.
        QTextDocument document;
        if (label->textFormat() == Qt::PlainText ||
            (label->textFormat() == Qt::AutoText && !Qt::mightBeRichText(label->text())))
            document.setPlainText(label->text());
        else
            document.setHtml(label->text());
        shown.text = document.toPlainText();
        shown.link = document.toHtml().contains(QStringLiteral("<a "));
        for (auto* button : box->buttons())
            if (button->text() == press)
                button->click();
    });
}

TEST(MessageBoxAlertsTest, AnErrorTextHoldingMarkupShowsAsWrittenAndLinksNowhere) {
    MessageBoxAlerts alerts(nullptr);
    const QString message =
        QStringLiteral("Request failed: <a href=\"https://example.invalid/\">sign in again</a> & retry");

    Shown notice;
    readAndClose(notice, QStringLiteral("OK"));
    alerts.notice(QStringLiteral("Push failed"), message);
    EXPECT_EQ(notice.text, message);
    EXPECT_FALSE(notice.link);

    Shown question;
    readAndClose(question, QStringLiteral("Cancel"));
    EXPECT_FALSE(alerts.confirm(QStringLiteral("Replace?"), message, QStringLiteral("Replace"),
                                Alerts::Role::destructive));
    EXPECT_EQ(question.text, message);
    EXPECT_FALSE(question.link);
}

}  // namespace
}  // namespace vantrel::app
