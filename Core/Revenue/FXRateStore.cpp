/*
 * Keeps a table of exchange rates with its fetch time and last error, loaded from the preferences
 * at construction and replaced by downloads. A refresh claims the in-flight flag, downloads and
 * caches on a detached thread, then hands the outcome to finish(); update() changes the members
 * and clears the flag in one locked step. Observers are told afterwards, outside the lock. A
 * failed refresh sets just the error, so the previous table stays usable.
 */
#include "Core/Revenue/FXRateStore.hpp"

#include <cstdlib>
#include <thread>

#include "Core/Client/ASCError.hpp"
#include "Core/Client/CurlHTTPClient.hpp"
#include "Core/Foundation/JSON.hpp"
#include "Core/Foundation/ReferenceDate.hpp"

namespace vantrel {

namespace {

struct Cache {
    TimePoint fetchedAt;
    FXRates rates;
};

// The keys and the reference-date seconds must stay as refresh() writes them, or the constructor
// finds earlier caches unreadable and starts empty.
void from_json(const JSONReader& reader, Cache& out) {
    out.fetchedAt = dateFromReferenceSeconds(reader.get<double>("fetchedAt"));
    out.rates = reader.get<FXRates>("rates");
}

std::string notConfiguredText() {
    return std::string("Exchange rates aren't configured: set ") + FXRateStore::baseURLVariable +
           " to the address of the exchange-rate service.";
}

}  // namespace

std::shared_ptr<FXRateStore> FXRateStore::shared() {
    static const std::shared_ptr<FXRateStore> instance =
        make(standardPreferences(), CurlHTTPClient::shared(), std::make_shared<SystemClock>());
    return instance;
}

// A store has to be owned by a shared_ptr, as here: refresh() reaches it through weak_from_this(),
// and without an owner the in-flight flag would stay set and block later refreshes.
std::shared_ptr<FXRateStore> FXRateStore::make(std::shared_ptr<Preferences> preferences,
                                               std::shared_ptr<const HTTPClient> http,
                                               std::shared_ptr<const Clock> clock) {
    return std::make_shared<FXRateStore>(std::move(preferences), std::move(http), std::move(clock));
}

FXRateStore::FXRateStore(std::shared_ptr<Preferences> preferences, std::shared_ptr<const HTTPClient> http,
                         std::shared_ptr<const Clock> clock)
    : preferences_(std::move(preferences)),
      http_(std::move(http)),
      clock_(std::move(clock)),
      logger_(std::string(kLogSubsystem), "FXRates") {
    if (!preferences_)
        return;
    const auto stored = preferences_->data(cacheKey);
    if (!stored)
        return;
    try {
        const JSON document = parseJSON(*stored);
        // Parsed whole into a local first, so a cache that fails halfway leaves both members
        // absent rather than a table without its time.
        const Cache cache = JSONReader(document).as<Cache>();
        rates_ = cache.rates;
        fetchedAt_ = cache.fetchedAt;
    } catch (const std::exception&) {
        // An unreadable cache is left alone; the next good refresh replaces it.
    }
}

std::optional<std::string> FXRateStore::endpoint() {
    const char* configured = std::getenv(baseURLVariable);
    if (configured == nullptr || *configured == '\0')
        return std::nullopt;
    std::string base = configured;
    while (base.ends_with('/'))
        base.pop_back();
    return base + "/fx";
}

std::optional<FXRates> FXRateStore::rates() const {
    std::lock_guard guard(lock_);
    return rates_;
}

std::optional<TimePoint> FXRateStore::fetchedAt() const {
    std::lock_guard guard(lock_);
    return fetchedAt_;
}

std::optional<std::string> FXRateStore::lastError() const {
    std::lock_guard guard(lock_);
    return lastError_;
}

bool FXRateStore::isRefreshing() const {
    std::lock_guard guard(lock_);
    return inFlight_;
}

void FXRateStore::refreshIfStale() {
    {
        // Held for this block alone, since refresh() takes the lock itself.
        std::lock_guard guard(lock_);
        if (fetchedAt_ && rates_) {
            const double age = std::chrono::duration<double>(clock_->now() - *fetchedAt_).count();
            if (age < staleAfterSeconds)
                return;
        }
    }
    refresh();
}

void FXRateStore::refresh() {
    const auto url = endpoint();
    if (!url) {
        const std::string message = notConfiguredText();
        logger_.notice("FX refresh failed: " + message);
        // The flag is left alone because this call has not claimed it: an earlier refresh may
        // still be running and will clear it itself.
        update(std::nullopt, std::nullopt, message, true, false);
        return;
    }
    {
        // Test and set happen under one lock, so of two simultaneous calls just one starts a
        // thread and the other returns without waiting.
        std::lock_guard guard(lock_);
        if (inFlight_)
            return;
        inFlight_ = true;
    }
    std::weak_ptr<FXRateStore> weakSelf = weak_from_this();
    // The worker shares ownership of the client, preferences and clock but holds the store weakly:
    // if the store goes away first, a good download is still cached and finish() is skipped.
    std::thread([weakSelf, http = http_, preferences = preferences_, clock = clock_, url = *url] {
        const Outcome outcome = fetch(*http, url);
        const TimePoint now = clock->now();
        if (outcome.rates && preferences) {
            JSON cache = JSON::object();
            cache["fetchedAt"] = secondsSinceReferenceDate(now);
            cache["rates"] = toJSON(*outcome.rates);
            try {
                preferences->setData(cacheKey, compactJSON(cache));
            } catch (const std::exception&) {
                // A cache that can't be written only costs the next start its head start.
            }
        }
        if (auto self = weakSelf.lock())
            self->finish(outcome, now);
    }).detach();
}

// Download and parsing failures come back as text, since an exception leaving the detached thread
// would end the process. Either the table or the error is filled, not both.
FXRateStore::Outcome FXRateStore::fetch(const HTTPClient& http, const std::string& url) {
    HTTPRequest request;
    request.url = url;
    request.timeout = std::chrono::milliseconds(15000);
    std::pair<std::string, HTTPResponse> answer;
    try {
        answer = http.data(request);
    } catch (const ASCError& error) {
        if (error.kind() == ASCError::Kind::networkFailure)
            return {std::nullopt, "Couldn't reach the exchange-rate service (" + error.text() +
                                      "). Check your connection and try again."};
        if (error.kind() == ASCError::Kind::answerTooLarge)
            return {std::nullopt,
                    "The exchange-rate service sent an answer too large to read (" + error.text() + ")."};
        return {std::nullopt, "The exchange-rate service sent something that isn't an HTTP response."};
    } catch (const std::exception& error) {
        return {std::nullopt,
                std::string("Couldn't reach the exchange-rate service (") + error.what() + ")."};
    }
    if (answer.second.statusCode != 200)
        return {std::nullopt, "The exchange-rate service answered with status " +
                                  std::to_string(answer.second.statusCode) + "."};
    FXRates rates;
    try {
        const JSON document = parseJSON(answer.first);
        rates = JSONReader(document).as<FXRates>();
    } catch (const std::exception& error) {
        return {std::nullopt, std::string("The exchange-rate service sent rates that can't be read (") +
                                  error.what() + ")."};
    }
    // Checked before anything is cached or published, so a short table or one without its own base
    // never displaces the stored one.
    if (rates.rates.size() < minimumRates || !rates.rates.contains(rates.base))
        return {std::nullopt, "The exchange-rate service sent an incomplete rate table."};
    return {std::move(rates), {}};
}

void FXRateStore::finish(const Outcome& outcome, TimePoint now) {
    if (outcome.rates) {
        update(outcome.rates, now, std::nullopt, false, true);
    } else {
        logger_.notice("FX refresh failed: " + outcome.error);
        update(std::nullopt, std::nullopt, outcome.error, true, true);
    }
}

// With keepTable the first two arguments are ignored; endRefresh is for the caller that claimed
// the flag. Just real changes are recorded: a download bringing the same table as before reports
// fetchedAt but not rates, and lastError if a failure preceded it.
void FXRateStore::update(std::optional<FXRates> rates, std::optional<TimePoint> fetchedAt,
                         std::optional<std::string> lastError, bool keepTable, bool endRefresh) {
    std::vector<Property> changed;
    {
        std::lock_guard guard(lock_);
        if (endRefresh)
            inFlight_ = false;
        if (!keepTable) {
            if (rates_ != rates) {
                rates_ = std::move(rates);
                changed.push_back(Property::rates);
            }
            if (fetchedAt_ != fetchedAt) {
                fetchedAt_ = fetchedAt;
                changed.push_back(Property::fetchedAt);
            }
        }
        if (lastError_ != lastError) {
            lastError_ = std::move(lastError);
            changed.push_back(Property::lastError);
        }
    }
    notify(changed);
}

void FXRateStore::notify(const std::vector<Property>& changed) {
    if (changed.empty())
        return;
    // Copied under the lock and called without it, so an observer may read the store or add and
    // remove observers from inside its call.
    std::vector<Observer> observers;
    {
        std::lock_guard guard(lock_);
        for (const auto& [token, observer] : observers_)
            observers.push_back(observer);
    }
    for (const auto property : changed) {
        for (const auto& observer : observers)
            observer(property);
    }
}

int FXRateStore::addObserver(Observer observer) {
    std::lock_guard guard(lock_);
    // Removal does not lower the counter, so a removed observer's token is not handed to a later
    // one.
    const int token = ++nextObserver_;
    observers_[token] = std::move(observer);
    return token;
}

void FXRateStore::removeObserver(int token) {
    std::lock_guard guard(lock_);
    observers_.erase(token);
}

}  // namespace vantrel
