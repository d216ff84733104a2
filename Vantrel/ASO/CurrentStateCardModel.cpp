/*
 * Loads a listing snapshot for one app on a pool worker and turns its fields into the texts the
 * card displays. Showing the card, a change of app id and a reload all end in startLoad, which
 * stops the previous run, re-reads the app from the store and queues the work. The result comes
 * back through BackgroundOperation::deliverTo and is applied only if its Run is still the current
 * one. The static text helpers hold no state and work from their arguments alone.
 */
#include "Vantrel/ASO/CurrentStateCardModel.hpp"

#include <QPointer>

#include "Core/Foundation/DateText.hpp"
#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Numbers.hpp"
#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

// Shared by the model and the queued task. Its address identifies the load and its stop source
// carries the cancel request. The task's own reference keeps the object alive after the model has
// moved on, so a newer run can't reuse the address while an old result is still pending.
struct CurrentStateCardModel::Run {
    std::stop_source stop;
};

CurrentStateCardModel::Services CurrentStateCardModel::Services::standard(
    std::shared_ptr<const HTTPClient> http, TaskPool& pool, std::shared_ptr<CoreStore> store,
    std::shared_ptr<const Clock> clock) {
    Services services{.pool = pool};
    services.load = [http](const ManagedApp& app, const std::string& country, std::stop_token stop) {
        return CurrentStateSnapshot::load(app, country, http, stop);
    };
    // Without a store the function stays empty, and readCurrentApp then returns at once and leaves
    // app_ as it is.
    if (store)
        services.currentApp = [store](const std::string& appID) { return store->app(appID); };
    services.clock = std::move(clock);
    return services;
}

CurrentStateCardModel::CurrentStateCardModel(ManagedApp app, std::string country, Services services,
                                             QObject* parent)
    : QObject(parent), app_(std::move(app)), country_(std::move(country)), services_(std::move(services)) {}

// Only asks the load to stop and doesn't wait for it. The task works on its own copies and reaches
// the model through a QPointer in the delivered callback.
CurrentStateCardModel::~CurrentStateCardModel() {
    stopLoad();
}

TimePoint CurrentStateCardModel::now() const {
    return services_.clock ? services_.clock->now() : std::chrono::system_clock::now();
}

void CurrentStateCardModel::setApp(ManagedApp app, std::string country) {
    // Compared before the move below, which overwrites the old id.
    const bool otherApp = app.id != app_.id;
    app_ = std::move(app);
    country_ = std::move(country);
    if (otherApp && shown_)
        startLoad();
}

void CurrentStateCardModel::cardShown() {
    shown_ = true;
    startLoad();
}

void CurrentStateCardModel::cardHidden() {
    shown_ = false;
    stopLoad();
}

void CurrentStateCardModel::reload() {
    if (shown_)
        startLoad();
}

void CurrentStateCardModel::readCurrentApp() {
    if (!services_.currentApp)
        return;
    try {
        if (auto stored = services_.currentApp(app_.id))
            app_ = std::move(*stored);
    } catch (const std::exception&) {
        // The app last known still shows.
    }
}

// The run stays in running_ after the request, so a stopped result still passes the identity check
// on delivery; the stop_requested test there is what refuses it.
void CurrentStateCardModel::stopLoad() {
    if (running_)
        running_->stop.request_stop();
}

void CurrentStateCardModel::startLoad() {
    stopLoad();
    // Must come before the task captures app_, so that the worker gets the App Store ID and
    // bookmark as stored now.
    readCurrentApp();
    auto run = std::make_shared<Run>();
    running_ = run;
    state_ = LoadState::loading;
    Q_EMIT changed();

    const QPointer<QObject> self(this);
    // Everything the load needs is captured by value, because the GUI thread may change app_ and
    // country_ while the worker runs.
    services_.pool.run([self, run, load = services_.load, app = app_, country = country_] {
        std::optional<Snapshot> snapshot;
        try {
            snapshot = load(app, country, run->stop.get_token());
        } catch (const std::exception&) {
            snapshot.reset();  // the sources absorb their failures; a throwing load shows nothing new
        }
        BackgroundOperation::deliverTo(self, [self, run, snapshot = std::move(snapshot)] {
            auto* model = static_cast<CurrentStateCardModel*>(self.data());
            // Each test covers a different case. If app A is loading and setApp brings B, running_
            // is B's run and A's result fails the first test. If the card was hidden, running_ is
            // unchanged and only the second test drops the result.
            if (model->running_ != run || run->stop.stop_requested())
                return;
            model->running_.reset();
            if (snapshot)
                model->snapshot_ = *snapshot;
            // After a load that threw, the earlier snapshot makes the state ready again; with none
            // so far it returns to idle.
            model->state_ = model->snapshot_ ? LoadState::ready : LoadState::idle;
            Q_EMIT model->changed();
        });
    });
}

QString CurrentStateCardModel::counterText(std::size_t length, std::size_t limit) {
    return QStringLiteral("%1/%2").arg(length).arg(limit);
}

// For a limit of 30, lengths up to 26 are success, 27 to 30 warning and 31 upward danger. The 3 is
// added to the length, not taken from the limit, because the unsigned subtraction would wrap for
// limits below 3.
ListingTone CurrentStateCardModel::counterTone(std::size_t length, std::size_t limit) {
    if (length > limit)
        return ListingTone::danger;
    if (length + 3 >= limit)
        return ListingTone::warning;
    return ListingTone::success;
}

QString CurrentStateCardModel::shownDescription(const std::string& text) {
    // Exactly 170 graphemes are shown whole; 171 become the first 170 and the ellipsis.
    if (text::graphemeCount(text) <= descriptionCut)
        return QString::fromStdString(text);
    return QString::fromStdString(text::graphemePrefix(text, descriptionCut)) + QStringLiteral("…");
}

std::optional<QString> CurrentStateCardModel::ratingText(const std::optional<double>& rating) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative
    // ratings.
    if (!rating || !(*rating > 0))
        return std::nullopt;
    return QString::fromStdString(numbers::formatFixed(*rating, 1));
}

std::optional<QString> CurrentStateCardModel::reviewsText(const std::optional<std::int64_t>& count,
                                                          const LocaleFormat& format) {
    if (!count || *count < 1)
        return std::nullopt;
    return QString::fromStdString(format.integer(*count)) + QStringLiteral(" reviews");
}

std::optional<QString> CurrentStateCardModel::updatedText(const std::optional<std::string>& lastUpdate,
                                                          TimePoint now) {
    if (!lastUpdate)
        return std::nullopt;
    auto date = parseISO8601Fractional(*lastUpdate);
    if (!date)
        date = parseISO8601(*lastUpdate);
    if (!date)
        return std::nullopt;
    return QStringLiteral("Updated ") + QString::fromStdString(dates::relativeNamed(*date, now));
}

// The order is fixed as genre, version, update date, price. An absent field, or a date that can't
// be parsed, adds no chip, so the list may be empty.
std::vector<CurrentStateCardModel::Chip> CurrentStateCardModel::metaChips(const Snapshot& snapshot,
                                                                          TimePoint now) {
    std::vector<Chip> chips;
    if (snapshot.primaryGenre)
        chips.push_back({QStringLiteral("folder"), QString::fromStdString(*snapshot.primaryGenre)});
    if (snapshot.version)
        chips.push_back(
            {QStringLiteral("tag"), QStringLiteral("v") + QString::fromStdString(*snapshot.version)});
    if (auto updated = updatedText(snapshot.lastUpdate, now))
        chips.push_back({QStringLiteral("calendar"), *updated});
    if (snapshot.price)
        chips.push_back({QStringLiteral("tag.circle"), QString::fromStdString(*snapshot.price)});
    return chips;
}

CurrentStateCardModel::Badge CurrentStateCardModel::badge(ValueSource source) {
    switch (source) {
        case ValueSource::localDraft:
            return {QStringLiteral("DRAFT"), ListingTone::warning};
        case ValueSource::live:
        case ValueSource::scrape:
            return {QStringLiteral("LIVE"), ListingTone::secondary};
        // Leaves the switch for the dash below, which also covers a value outside the enumerators.
        case ValueSource::unknown:
            break;
    }
    return {QStringLiteral("—"), ListingTone::secondary};
}

// The title row needs no empty hint because a merged snapshot always has a title, if only the
// display name. The limits are the ones to pass to the counter helpers.
std::vector<CurrentStateCardModel::FieldRow> CurrentStateCardModel::fieldRows(const Snapshot& snapshot) {
    return {
        {QStringLiteral("TITLE"), snapshot.title, snapshot.titleSource, 30, QString(), false},
        {QStringLiteral("SUBTITLE"), snapshot.subtitle, snapshot.subtitleSource, 30,
         QStringLiteral("30 chars of indexable space currently unused"), false},
        {QStringLiteral("KEYWORDS"), snapshot.keywordsField, snapshot.keywordsSource, 100,
         QStringLiteral("100 chars of indexable space currently unused"), true},
    };
}

}  // namespace vantrel::app
