// Vantrel/Competitors/StackedComparisonModel.hpp
//
// The stacked comparison of the user's app over all its competitors. Our card: the local screenshots
// of the metadata folder (in the source locale, "en-US" when it is empty), then the public lookup and
// the product page in our storefront, one after the other. Each rival card: its newest snapshot from
// the store and a lookup of its own for its screenshots, every lookup one job on the pool. Failures
// leave their values absent; nothing is written.
//
// The entries are read from the store once, and again when the competitors change (`changed`); an
// answer signals only the card it is for (`ourAppChanged`, `rivalChanged`), so a view redraws that
// card alone.
//
// Thread-safety: GUI thread only; the work runs detached on the controller's pool.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"

namespace vantrel::app {

class StackedComparisonModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t titleLimit = 30;
    static constexpr std::size_t descriptionLength = 200;

    explicit StackedComparisonModel(CompetitorsController& controller, QObject* parent = nullptr);

    const ManagedApp& app() const { return app_; }
    const CompetitorsController::Services& services() const { return services_; }
    std::string ourCountry() const { return competitors::ourCountry(app_.sourceLocale); }
    // Newest capture first, never refreshed last.
    const std::vector<CompetitorEntry>& entries() const { return entries_; }
    // The entry of that competitor, or null.
    const CompetitorEntry* entry(const std::string& competitorID) const;
    const std::optional<ITunesAppResult>& ourLookup() const { return ourLookup_; }
    const std::optional<AppStorePageData>& ourPage() const { return ourPage_; }
    const std::vector<std::string>& ourLocalScreenshots() const { return ourLocalScreenshots_; }
    std::vector<std::string> ourScreenshots() const;
    // The rival's lookup once it arrived; absent before, and when it failed.
    std::optional<ITunesAppResult> rivalLookup(const std::string& competitorID) const;
    std::vector<std::string> rivalScreenshots(const std::string& competitorID) const;

    // Starts our load and every rival's lookup.
    void load();

signals:
    // The list of competitors, or any entry's snapshot, changed.
    void changed();
    void ourAppChanged();
    void rivalChanged(const QString& competitorID);

private:
    void readEntries();
    void loadOurApp();
    void loadRival(const TrackedCompetitor& competitor);

    QPointer<CompetitorsController> controller_;
    CompetitorsController::Services services_;
    ManagedApp app_;
    std::vector<CompetitorEntry> entries_;
    std::map<std::string, std::size_t> entryIndex_;  // competitor id → position in entries_
    std::optional<ITunesAppResult> ourLookup_;
    std::optional<AppStorePageData> ourPage_;
    std::vector<std::string> ourLocalScreenshots_;
    std::map<std::string, std::optional<ITunesAppResult>> rivalLookups_;
};

}  // namespace vantrel::app
