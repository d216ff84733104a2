// Core/Revenue/FXRateStore.hpp
//
// The process's one holder of the latest exchange-rate table. It starts from the copy kept in the
// preferences ("FXRates.cache.v1"), so a new run has rates at once, and refreshes from the rate
// service when the table is six hours old or more. The service has no built-in host: the environment
// variable VANTREL_FX_BASE_URL gives its scheme and host and the request is a GET of that + "/fx"
// with a 15 s timeout; unset, a refresh sends nothing and sets `lastError`.
//
// A reply is accepted only with at least 11 rates, the base among them. A failed refresh keeps the
// table and the cache as they were and sets `lastError` (logged); the next success clears it. At most
// one refresh runs at a time, on a worker thread that holds the store weakly: a store released
// meanwhile drops the result, but a good table is still written to the cache.
//
// Observers hear which property changed, only on a real change, from the thread that changed it.
//
// Thread-safety: every member may be called from any thread; state is locked.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Client/HTTPClient.hpp"
#include "Core/Foundation/Log.hpp"
#include "Core/Foundation/Preferences.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Revenue/FXRates.hpp"

namespace vantrel {

class FXRateStore : public std::enable_shared_from_this<FXRateStore> {
public:
    enum class Property { rates, fetchedAt, lastError };
    using Observer = std::function<void(Property)>;

    static constexpr const char* cacheKey = "FXRates.cache.v1";
    static constexpr const char* baseURLVariable = "VANTREL_FX_BASE_URL";
    static constexpr double staleAfterSeconds = 21600;
    static constexpr std::size_t minimumRates = 11;

    // Made on first use with the standard preferences, the shared transport and the system clock.
    static std::shared_ptr<FXRateStore> shared();
    // A store over its own seams (loads the cache at once); `preferences` may be null.
    static std::shared_ptr<FXRateStore> make(std::shared_ptr<Preferences> preferences,
                                             std::shared_ptr<const HTTPClient> http,
                                             std::shared_ptr<const Clock> clock);

    // The service's address, "<VANTREL_FX_BASE_URL>/fx"; absent when the variable is unset or empty.
    static std::optional<std::string> endpoint();

    std::optional<FXRates> rates() const;
    std::optional<TimePoint> fetchedAt() const;
    std::optional<std::string> lastError() const;
    bool isRefreshing() const;

    // Refreshes unless a table younger than six hours is at hand (a time in the future counts as fresh).
    void refreshIfStale();
    // Starts one refresh unless one runs; returns at once.
    void refresh();

    int addObserver(Observer observer);
    void removeObserver(int token);

    FXRateStore(std::shared_ptr<Preferences> preferences, std::shared_ptr<const HTTPClient> http,
                std::shared_ptr<const Clock> clock);

private:
    struct Outcome {
        std::optional<FXRates> rates;
        std::string error;
    };
    static Outcome fetch(const HTTPClient& http, const std::string& url);
    void finish(const Outcome& outcome, TimePoint now);
    void update(std::optional<FXRates> rates, std::optional<TimePoint> fetchedAt,
                std::optional<std::string> lastError, bool keepTable, bool endRefresh);
    void notify(const std::vector<Property>& changed);

    std::shared_ptr<Preferences> preferences_;
    std::shared_ptr<const HTTPClient> http_;
    std::shared_ptr<const Clock> clock_;
    Logger logger_;

    mutable std::mutex lock_;
    std::optional<FXRates> rates_;
    std::optional<TimePoint> fetchedAt_;
    std::optional<std::string> lastError_;
    bool inFlight_ = false;
    int nextObserver_ = 0;
    std::map<int, Observer> observers_;
};

}  // namespace vantrel
