// Vantrel/Competitors/ComparisonModel.hpp
//
// The side-by-side comparison of one competitor with the user's app: our public lookup and our product
// page, both in the competitor's storefront, fetched once per showing one after the other (our side
// shows as soon as the lookup arrives). Without an App Store id nothing is requested and fetchError
// says so; a failed lookup sets fetchError and the page is still tried; a failed page is silent.
// The competitor and its newest snapshot are read from the store whenever asked.
//
// Thread-safety: GUI thread only; the requests run detached on the controller's pool.
#pragma once

#include <optional>
#include <string>

#include <QObject>
#include <QPointer>

#include "Core/PublicStore/AppStoreRecords.hpp"
#include "Vantrel/Competitors/CompetitorsController.hpp"

namespace vantrel::app {

class ComparisonModel : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t descriptionPrefixLength = 170;
    static constexpr const char* noAppStoreIdMessage =
        "App Store id not set on our app yet \u2014 comparison shows competitor data only.";

    ComparisonModel(CompetitorsController& controller, TrackedCompetitor competitor,
                    QObject* parent = nullptr);

    const ManagedApp& ourApp() const { return ourApp_; }
    // The competitor as stored now, with its newest snapshot; the one given when it is gone.
    CompetitorEntry entry() const;
    const std::optional<ITunesAppResult>& ourLookup() const { return ourLookup_; }
    const std::optional<AppStorePageData>& ourSnapshot() const { return ourSnapshot_; }
    const std::optional<std::string>& fetchError() const { return fetchError_; }
    bool isLoading() const { return isLoading_; }
    TimePoint now() const { return services_.clock ? services_.clock->now() : SystemClock().now(); }

    void load();

signals:
    void changed();

private:
    void fetchPage();

    QPointer<CompetitorsController> controller_;
    CompetitorsController::Services services_;
    ManagedApp ourApp_;
    TrackedCompetitor competitor_;
    std::optional<ITunesAppResult> ourLookup_;
    std::optional<AppStorePageData> ourSnapshot_;
    std::optional<std::string> fetchError_;
    bool isLoading_ = false;
};

}  // namespace vantrel::app
