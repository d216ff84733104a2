// Vantrel/ASO/CurrentStateCardModel.hpp
//
// The state of the current-state card of one app in one storefront: the last snapshot and the load
// state. A load starts when the card is shown, when the app's id changes while it shows, and on
// reload() while it shows (the app's listing may read differently: an App Store ID saved, a pull of
// its texts ended); hiding the card asks the load to stop. Each load starts from the app as the store
// holds it then (its App Store ID, bookmark and source locale), read by id; the app last known when it
// cannot be read. A load runs on a worker and applies its snapshot only while it is the
// newest load started for the app the card shows and nobody asked it to stop; the earlier snapshot
// stays on screen until then. The load state never becomes `failed`: every failing source only empties
// its own fields.
//
// The text helpers say what the card shows for a snapshot: counters ("18/30", graphemes) and their
// tone, the description cut at 170 graphemes, the rating, review count and "Updated …" texts, the meta
// chips, the source badges and the field rows.
//
// Thread-safety: GUI thread only; the load function runs on a worker.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include "Core/Foundation/LocaleFormat.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/ASO/CurrentStateSnapshot.hpp"
#include "Vantrel/ASO/ListingTone.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"

namespace vantrel::app {

class CurrentStateCardModel : public QObject {
    Q_OBJECT
public:
    enum class LoadState { idle, loading, ready, failed };
    using Snapshot = CurrentStateSnapshot;
    using ValueSource = CurrentStateSnapshot::ValueSource;

    struct Services {
        std::function<Snapshot(const ManagedApp&, const std::string& country, std::stop_token)> load{};
        TaskPool& pool;
        // The app with this id as stored now; none (or no function) keeps the app last known. May throw.
        std::function<std::optional<ManagedApp>(const std::string& appID)> currentApp{};
        // What "Updated …" counts from; none: the system clock.
        std::shared_ptr<const Clock> clock{};

        // The three sources over `http` (the application's libcurl client), loading on `pool`, the app
        // read from `store`, the times told by `clock`.
        static Services standard(std::shared_ptr<const HTTPClient> http, TaskPool& pool,
                                 std::shared_ptr<CoreStore> store, std::shared_ptr<const Clock> clock = {});
    };

    struct Chip {
        QString symbol;
        QString text;
        friend bool operator==(const Chip&, const Chip&) = default;
    };
    struct Badge {
        QString text;
        ListingTone tone;
        friend bool operator==(const Badge&, const Badge&) = default;
    };
    struct FieldRow {
        QString label;
        std::optional<std::string> value;
        ValueSource source;
        std::size_t limit;
        QString emptyHint;  // empty when the row has none
        bool monospaced;
    };

    static constexpr std::size_t descriptionCut = 170;

    CurrentStateCardModel(ManagedApp app, std::string country, Services services, QObject* parent = nullptr);
    ~CurrentStateCardModel() override;

    const ManagedApp& app() const { return app_; }
    const std::string& country() const { return country_; }
    // A new app id starts a load while the card shows; the same id or another country alone does not.
    void setApp(ManagedApp app, std::string country);
    void cardShown();
    void cardHidden();
    // Loads again while the card shows; nothing while it is hidden (showing it loads).
    void reload();

    LoadState loadingState() const { return state_; }
    const std::optional<Snapshot>& snapshot() const { return snapshot_; }
    bool isLoading() const { return running_ != nullptr; }
    TimePoint now() const;

    static QString counterText(std::size_t length, std::size_t limit);  // "18/30"
    static ListingTone counterTone(std::size_t length, std::size_t limit);
    // The first 170 user-perceived characters, with "…" when there are more.
    static QString shownDescription(const std::string& text);
    // "4.6" when there is a rating above 0; otherwise none ("Not rated yet" is shown).
    static std::optional<QString> ratingText(const std::optional<double>& rating);
    // "12,345 reviews" in the user's grouping when the count is at least 1.
    static std::optional<QString> reviewsText(const std::optional<std::int64_t>& count,
                                              const LocaleFormat& format = LocaleFormat());
    // "Updated yesterday" when the date reads (with fractional seconds, then without).
    static std::optional<QString> updatedText(const std::optional<std::string>& lastUpdate, TimePoint now);
    static std::vector<Chip> metaChips(const Snapshot& snapshot, TimePoint now);
    static Badge badge(ValueSource source);
    static std::vector<FieldRow> fieldRows(const Snapshot& snapshot);

signals:
    void changed();

private:
    struct Run;
    void startLoad();
    void stopLoad();
    void readCurrentApp();

    ManagedApp app_;
    std::string country_;
    Services services_;
    bool shown_ = false;
    LoadState state_ = LoadState::idle;
    std::optional<Snapshot> snapshot_;
    std::shared_ptr<Run> running_;  // the newest load
};

}  // namespace vantrel::app
