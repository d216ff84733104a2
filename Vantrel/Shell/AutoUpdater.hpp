// Vantrel/Shell/AutoUpdater.hpp
//
// The update checker. Its feed is the setting "AutoUpdater.feedURL", overridden by the environment's
// VANTREL_UPDATE_FEED_URL; both are empty by default. Without a feed, checkForUpdates() writes an error
// line and tells the user, through the alerts, that updates are not set up for this build; the check
// after launch says nothing. With a feed, checkForUpdates() fetches a JSON object {"latestVersion",
// "minimumVersion", "releaseNotesURL", "downloadURL"} on the pool through the HTTP seam; when the program's
// version is below "minimumVersion" the required-update flag is set with "latestVersion" (or the minimum,
// without a latest). The two addresses are kept only when they are https. Failures (an address that isn't
// https, transport, status, JSON, a version that isn't dotted numbers) are logged and change nothing. The
// menu's check also answers the user through the alerts: the failure, or that no update is required (up to
// date, or a newer version that this one need not take); the check after launch answers only the log.
//
// Setting a property to its current value signals nothing.
//
// Thread-safety: GUI thread only; the fetch runs on the pool and its result is applied on the GUI thread.
#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QUrl>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Log.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

namespace SettingsKeys {
inline constexpr const char* updateFeedURL = "AutoUpdater.feedURL";
}

class AutoUpdater : public QObject {
    Q_OBJECT
public:
    struct Deps {
        AppSettings* settings{};
        std::shared_ptr<const HTTPClient> http{};
        TaskPool& pool;
        QString programVersion{};  // empty: the build's version
        Alerts* alerts = nullptr;  // none: a check without a feed is only logged
    };

    explicit AutoUpdater(Deps deps, QObject* parent = nullptr);

    bool hasCriticalUpdatePending() const { return pending_; }
    const std::optional<QString>& criticalUpdateVersion() const { return version_; }
    const std::optional<QUrl>& criticalUpdateReleaseNotesURL() const { return releaseNotes_; }
    const std::optional<QUrl>& downloadURL() const { return download_; }

    // The environment's address, else the setting's; empty when neither is set.
    QString feedURL() const;
    void checkForUpdates();
    // The check after the main window first shows: nothing at all without a feed.
    void checkIfConfigured();

    void setCriticalUpdatePending(bool pending);
    void setCriticalUpdateVersion(const std::optional<QString>& version);
    void setCriticalUpdateReleaseNotesURL(const std::optional<QUrl>& url);
    void setDownloadURL(const std::optional<QUrl>& url);

    // -1, 0 or 1; none when either text isn't dotted non-negative numbers ("2", "2.1", "10.0.3").
    static std::optional<int> compareVersions(const QString& left, const QString& right);

signals:
    void changed();

private:
    // Whether the check answers the user (the menu's) or only the log (the one after launch).
    enum class Answer { quiet, toTheUser };

    void fetch(const QString& feed, Answer answer);
    void apply(const std::string& body, Answer answer);
    void fail(const std::string& reason, Answer answer);
    void tellNoUpdateIsRequired(const QString& latest);

    Deps deps_;
    Logger logger_{std::string(kLogSubsystem), "AutoUpdater"};
    bool pending_ = false;
    std::optional<QString> version_;
    std::optional<QUrl> releaseNotes_;
    std::optional<QUrl> download_;
};

}  // namespace vantrel::app
