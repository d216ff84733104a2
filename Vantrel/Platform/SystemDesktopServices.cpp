/*
 * Hands addresses and files over to the desktop, and waits for the file manager's answer to decide
 * whether the folder must be opened instead.
 */
#include "Vantrel/Platform/SystemDesktopServices.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace vantrel::app {

void SystemDesktopServices::openURL(const QString& url) {
    QDesktopServices::openUrl(QUrl(url));
}

void SystemDesktopServices::showInFileManager(const QString& path) {
    const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString()} << QString();
    // Blocks the calling thread for at most three seconds; a timeout also arrives as an error
    // message and so leads to the fallback.
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
    if (reply.type() != QDBusMessage::ErrorMessage)
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

}  // namespace vantrel::app
