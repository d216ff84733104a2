/*
 * Fetches a JSON feed and decides whether the running version is older than the minimum the feed
 * still supports. Both entry points lead to fetch, which downloads on the pool and posts the
 * result back to the application's thread, where apply compares versions and sets the
 * critical-update state. The Answer value travels along the whole path and decides whether the
 * outcome is also shown to the user or only logged. State changes are announced through changed().
 */
#include "Vantrel/Shell/AutoUpdater.hpp"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include "Core/Client/URLPolicy.hpp"
#include "Vantrel/Shell/ProgramVersion.hpp"

namespace vantrel::app {

namespace {

// A missing or non-string value becomes an empty address and gives none, as does a relative one
// like "notes.html", which has no scheme.
std::optional<QUrl> httpsAddress(const QJsonValue& value) {
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;
    return url;
}

}  // namespace

AutoUpdater::AutoUpdater(Deps deps, QObject* parent) : QObject(parent), deps_(std::move(deps)) {
    if (deps_.programVersion.isEmpty())
        deps_.programVersion = QString::fromLatin1(kProgramVersion);
    if (feedURL().isEmpty())
        logger_.notice("No update feed is set; automatic updates are disabled.");
}

// Read anew for each check, so a changed setting counts from the next one. The environment
// variable wins over the setting, and one holding only spaces counts as unset.
QString AutoUpdater::feedURL() const {
    const QString environment = qEnvironmentVariable("VANTREL_UPDATE_FEED_URL").trimmed();
    if (!environment.isEmpty())
        return environment;
    return deps_.settings->stringValue(QString::fromLatin1(SettingsKeys::updateFeedURL))
        .value_or(QString())
        .trimmed();
}

void AutoUpdater::checkForUpdates() {
    const QString feed = feedURL();
    if (feed.isEmpty()) {
        logger_.error("An update check was requested, but no update feed is set.");
        if (deps_.alerts)
            deps_.alerts->notice(QStringLiteral("Updates aren't set up"),
                                 QStringLiteral("This build of Vantrel has no update feed, so it can't "
                                                "check for updates. Set one in AutoUpdater.feedURL or "
                                                "VANTREL_UPDATE_FEED_URL."));
        return;
    }
    fetch(feed, Answer::toTheUser);
}

// Unlike checkForUpdates, stays silent when no feed is set.
void AutoUpdater::checkIfConfigured() {
    const QString feed = feedURL();
    if (!feed.isEmpty())
        fetch(feed, Answer::quiet);
}

void AutoUpdater::fail(const std::string& reason, Answer answer) {
    logger_.error(reason);
    if (answer == Answer::toTheUser && deps_.alerts)
        deps_.alerts->notice(QStringLiteral("Couldn't check for updates"), QString::fromStdString(reason));
}

// Called once the minimum is met, so a newer version here is only an offer. With 2.1 running, a
// latest of 2.3 is announced as available; 2.1.0, an older version or none at all reads as up to
// date.
void AutoUpdater::tellNoUpdateIsRequired(const QString& latest) {
    if (!deps_.alerts)
        return;
    const auto newer = latest.isEmpty() ? std::nullopt : compareVersions(latest, deps_.programVersion);
    if (newer && *newer > 0)
        deps_.alerts->notice(
            QStringLiteral("Vantrel %1 is available").arg(latest),
            QStringLiteral("You have version %1, which is still supported.").arg(deps_.programVersion));
    else
        deps_.alerts->notice(QStringLiteral("Vantrel is up to date"),
                             QStringLiteral("Version %1 is the newest.").arg(deps_.programVersion));
}

void AutoUpdater::fetch(const QString& feed, Answer answer) {
    const std::string url = feed.toStdString();
    if (!isPermittedURL(url)) {
        fail("The update feed's address is not https; no check was made.", answer);
        return;
    }
    QPointer<AutoUpdater> self(this);
    // The worker gets copies of the address and the client and never touches the updater itself,
    // which may be destroyed while the request runs.
    deps_.pool.run([self, url, answer, http = deps_.http] {
        std::string body;
        std::optional<std::string> failure;
        try {
            HTTPRequest request;
            request.url = url;
            request.timeout = std::chrono::seconds(30);
            request.maxResponseBytes = 1024 * 1024;
            auto [data, response] = http->data(request);
            // Any other status is a failure, even a successful one such as 204, because apply
            // needs a body.
            if (response.statusCode == 200)
                body = std::move(data);
            else
                failure = "The update feed answered with status " + std::to_string(response.statusCode) + ".";
        } catch (const std::exception& error) {
            failure = std::string("The update check failed: ") + error.what();
        }
        // The application object is the target because it outlives the updater in normal use and
        // lives on the main thread. `self` is tested there, after the hop, so the updater cannot
        // vanish between the test and the call.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, answer, body = std::move(body), failure = std::move(failure)] {
                if (!self)
                    return;
                if (failure)
                    self->fail(*failure, answer);
                else
                    self->apply(body, answer);
            },
            Qt::QueuedConnection);
    });
}

void AutoUpdater::apply(const std::string& body, Answer answer) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    if (!document.isObject()) {
        fail("The update feed's answer is not a JSON object.", answer);
        return;
    }
    const QJsonObject feed = document.object();
    const QString minimum = feed.value(QStringLiteral("minimumVersion")).toString();
    const QString latest = feed.value(QStringLiteral("latestVersion")).toString();
    const auto comparison = compareVersions(deps_.programVersion, minimum);
    // A missing minimumVersion reads as empty text and fails here. latestVersion may be absent,
    // but if given it must parse; comparing it with the already readable minimum serves only as
    // that test.
    if (!comparison || (!latest.isEmpty() && !compareVersions(latest, minimum))) {
        fail("The update feed holds a version that can't be read.", answer);
        return;
    }
    // With 1.4 running, a minimum of 1.4.0 compares as 0 and is met; with 1.9 running, a minimum
    // of 1.10 gives -1 and the update becomes critical.
    if (*comparison >= 0) {
        logger_.info("This version meets the update feed's minimum.");
        if (answer == Answer::toTheUser)
            tellNoUpdateIsRequired(latest);
        return;
    }
    // The pending flag is set last, so a listener that sees it turn true finds the version and
    // both addresses in place. Each setter signals by itself, so one answer can emit changed() up
    // to four times.
    setCriticalUpdateVersion(latest.isEmpty() ? minimum : latest);
    setCriticalUpdateReleaseNotesURL(httpsAddress(feed.value(QStringLiteral("releaseNotesURL"))));
    setDownloadURL(httpsAddress(feed.value(QStringLiteral("downloadURL"))));
    setCriticalUpdatePending(true);
}

// Gives -1, 0 or 1, or none when either text is not dot-separated whole numbers. Parts compare as
// numbers, so 1.10 is newer than 1.9.
std::optional<int> AutoUpdater::compareVersions(const QString& left, const QString& right) {
    const auto parts = [](const QString& text) -> std::optional<std::vector<qulonglong>> {
        if (text.isEmpty())
            return std::nullopt;
        std::vector<qulonglong> numbers;
        for (const QString& part : text.split(QLatin1Char('.'))) {
            bool ok = false;
            const qulonglong number = part.toULongLong(&ok);
            // The digit test turns away signs and leading spaces, which toULongLong would accept.
            // Empty parts as in "1..2", suffixes as in "2-beta" and numbers too large for the type
            // also make the version unreadable.
            if (!ok || part.isEmpty() || !part.front().isDigit())
                return std::nullopt;
            numbers.push_back(number);
        }
        return numbers;
    };
    auto a = parts(left);
    auto b = parts(right);
    if (!a || !b)
        return std::nullopt;
    // The shorter version is padded with zeros, so 1.2 equals 1.2.0; vector comparison alone would
    // rank the shorter one lower.
    const std::size_t length = std::max(a->size(), b->size());
    a->resize(length, 0);
    b->resize(length, 0);
    if (*a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

// As in the setters below, an unchanged value returns early, so a repeated check with the same
// answer emits nothing.
void AutoUpdater::setCriticalUpdatePending(bool pending) {
    if (pending == pending_)
        return;
    pending_ = pending;
    Q_EMIT changed();
}

void AutoUpdater::setCriticalUpdateVersion(const std::optional<QString>& version) {
    if (version == version_)
        return;
    version_ = version;
    Q_EMIT changed();
}

void AutoUpdater::setCriticalUpdateReleaseNotesURL(const std::optional<QUrl>& url) {
    if (url == releaseNotes_)
        return;
    releaseNotes_ = url;
    Q_EMIT changed();
}

void AutoUpdater::setDownloadURL(const std::optional<QUrl>& url) {
    if (url == download_)
        return;
    download_ = url;
    Q_EMIT changed();
}

}  // namespace vantrel::app
