/*
 * Moves the slow review work onto the task pool and turns its results into state, signals and log
 * entries on the controller's side. A pull goes through pull_, which reports progress, success or
 * failure to the callbacks given in pull(); success and failure both finish in pullEnded(), which
 * releases whoever waits in stop(). Drafts and sends are detached, so they neither block a pull
 * nor are counted by isPulling(). Failures inside the work are thrown and reach the callbacks as
 * exception pointers, where describe() makes the text that is shown. Each job copies the services
 * it needs before it starts.
 */
#include "Vantrel/Reviews/ReviewsController.hpp"

#include <algorithm>

#include <QCoreApplication>
#include <QTimer>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Tracking/ReviewsService.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"
#include "Vantrel/Reviews/ReviewSummaries.hpp"

namespace vantrel::app {

namespace {

constexpr const char* pullingMessage = "Pulling reviews from ASC…";
constexpr const char* classifyingMessage = "Classifying with Kestrio…";

std::string describe(std::exception_ptr error) {
    return BackgroundOperation::describe(error).toStdString();
}

// A send refused because the review is no longer listed.
class ReviewGone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The type behind an exception pointer can be seen only by rethrowing it. This lets the send's
// failure callback tell a vanished review from other failures after the exception has crossed from
// the worker.
bool isReviewGone(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ReviewGone&) {
        return true;
    } catch (...) {
        return false;
    }
}

// App Store Connect's answer when it has no such review, or will not tie a response to it.
bool refusedAsNotFound(const ASCError& error) {
    // An error of the plain status kind is judged by its number alone; one that carries API errors
    // counts as not found as soon as a single item matches by status or code. Other kinds, such as
    // a failure before an answer came, fall through to false and are passed on unchanged by
    // send().
    if (error.kind() == ASCError::Kind::httpStatus)
        return error.statusCode() == 404;
    if (error.kind() != ASCError::Kind::apiErrors)
        return false;
    return std::any_of(error.errors().begin(), error.errors().end(), [](const ASCError::APIError& item) {
        const auto code = item.code.value_or("");
        return item.status == "404" || code.find("NOT_FOUND") != std::string::npos ||
               code.find("RELATIONSHIP.INVALID") != std::string::npos;
    });
}

std::string pullSummary(const ReviewsService::RefreshOutcome& outcome) {
    return reviews::pullSummary(outcome.fetched, outcome.newRecords, outcome.classified);
}

// Called on the worker, where the app may have been removed since the job was queued. The
// exception ends the job and its text becomes the error shown.
ManagedApp requireApp(CoreStore& store, const std::string& appID) {
    auto app = store.app(appID);
    if (!app)
        throw std::runtime_error("This app is no longer in the library.");
    return *app;
}

}  // namespace

ReviewsController::Services ReviewsController::standard(std::shared_ptr<CoreStore> store,
                                                        std::shared_ptr<const HTTPClient> http,
                                                        std::shared_ptr<const Clock> clock, TaskPool& pool) {
    // The pool is a reference and has to be bound when the struct is made; the other members can
    // be filled in afterwards.
    Services services{.pool = pool};
    services.store = std::move(store);
    services.clients = storedKeyClients(defaultASCClientFactory(std::move(http)), KeychainStore());
    // This is a recipe, not a stack: credentials are looked up each time a job calls it, so the
    // work happens on the worker.
    services.aiStack = [] {
        return ASOClaudeStack::make(
            AnthropicCredentialsLoader(std::make_shared<const KeychainStore>(KeychainStore::defaultService)),
            std::nullopt, aiCacheLifetime);
    };
    services.settings = &AppSettings::shared();
    services.clock = std::move(clock);
    return services;
}

// pull_ is built from services_.pool, not from the parameter that was just moved from, so
// services_ must stay declared before pull_.
ReviewsController::ReviewsController(std::string appID, Services services, QObject* parent)
    : QObject(parent),
      appID_(std::move(appID)),
      services_(std::move(services)),
      pull_(this, services_.pool) {}

ReviewsController::~ReviewsController() = default;

std::string ReviewsController::nameSpace() const {
    return ASCCredentialsLoader::appNameSpace(appID_);
}

ReviewReplyLog ReviewsController::replyLog() const {
    // A new log object is made on each call, so whatever lasts between calls has to live in the
    // settings; that pointer must not be null here.
    return ReviewReplyLog(*services_.settings, services_.clock);
}

void ReviewsController::setState(RefreshState state) {
    // Equal states are dropped, so a progress message that repeats the current one emits no
    // signal. The state is stored before the signal, so slots read the new value.
    if (state == state_)
        return;
    state_ = std::move(state);
    Q_EMIT refreshStateChanged();
}

bool ReviewsController::pull() {
    if (stopped_ || pull_.isRunning())
        return false;
    const auto app = services_.store->app(appID_);
    if (!app || app->appStoreId.empty())
        return false;
    // Cleared only after the refusals above, so a pull that is turned down leaves the previous
    // error in place.
    lastError_.reset();
    classificationErrors_.clear();
    setState({RefreshState::Kind::running, pullingMessage});

    auto store = services_.store;
    auto clients = services_.clients;
    auto aiStack = services_.aiStack;
    auto clock = services_.clock;
    const std::string appID = appID_;
    const std::string nameSpace = this->nameSpace();
    pull_.start<ReviewsService::RefreshOutcome>(
        [store, clients, aiStack, clock, appID, nameSpace](std::stop_token stop,
                                                           const ProgressFunction& progress) {
            // A throw from here fails the whole pull, whereas one from the AI stack below only
            // costs the classification.
            const auto client = clients(nameSpace);
            std::optional<ASOClaudeStack::Components> ai;
            if (aiStack) {
                try {
                    ai = aiStack();
                } catch (const std::exception&) {
                    ai.reset();  // the pull goes on unclassified
                }
            }
            // The counts are placeholders: the progress callback ignores both numbers and uses the
            // message alone.
            progress(0, 0, classifyingMessage);
            const ManagedApp app = requireApp(*store, appID);
            // A null AI client stands for "do not classify"; the default model's name merely fills
            // the argument in that case.
            const ReviewsService service(client, ai ? ai->client : nullptr,
                                         ai ? ai->model : std::string(ClaudeClient::defaultModel), clock);
            return service.refresh(app, *store, pullLimit, std::nullopt, true, {}, stop);
        },
        [this](ReviewsService::RefreshOutcome outcome) {
            // After stop() the result is dropped, with no log change and no signal, but
            // pullEnded() below still runs so that the waiters are released.
            if (!stopped_) {
                // The log is brought up to date before replyLogChanged() goes out, so a slot that
                // reads it sees the responses just pulled.
                replyLog().reconcile(outcome.responses, outcome.fetchedReviewIds, services_.clock->now());
                classificationErrors_ = outcome.errors;
                Q_EMIT replyLogChanged();
                if (outcome.errors.empty()) {
                    setState({RefreshState::Kind::finished, pullSummary(outcome)});
                } else {
                    // Not done: the reviews that could not be classified are named, the first with why.
                    lastError_ = pullSummary(outcome) + " · " + std::to_string(outcome.errors.size()) +
                                 " couldn't be classified: " + outcome.errors.front();
                    // lastError_ is filled before the state changes, because refreshStateChanged()
                    // is the cue on which listeners can read it.
                    setState({RefreshState::Kind::idle, {}});
                }
            }
            pullEnded();
        },
        [this](std::exception_ptr error) {
            lastError_ = describe(error);
            setState({RefreshState::Kind::idle, {}});
            pullEnded();
        },
        [this](int, int, const std::string& message) {
            if (!stopped_)
                setState({RefreshState::Kind::running, message});
        });
    return true;
}

void ReviewsController::draft(const std::string& reviewID, const std::string& developerNote,
                              QObject* receiver, OutcomeHandler done) {
    auto store = services_.store;
    auto aiStack = services_.aiStack;
    const std::string appID = appID_;
    BackgroundOperation::detached<std::string>(
        receiver,
        [store, aiStack, appID, reviewID, developerNote] {
            if (!aiStack)
                throw std::runtime_error("The AI assistant is not set up.");
            const ManagedApp app = requireApp(*store, appID);
            // Read from the cache when the job runs, so the draft uses the review as stored at
            // that moment.
            const auto review = CachedReview::find(*store, reviewID);
            if (!review)
                throw std::runtime_error("This review is no longer cached.");
            const auto ai = aiStack();
            // Input is filled by position, so this order has to follow the order of its members.
            ReviewReplyDrafter::Input input{
                app.displayName,   static_cast<int>(review->rating), review->title,  review->body,
                review->territory, review->reviewerNickname,         app.brandVoice, developerNote};
            return ReviewReplyDrafter(ai.client, ai.model).draft(input);
        },
        [done](std::string text) {
            done({std::move(text), std::nullopt});
        },
        [done](std::exception_ptr error) {
            done({std::nullopt, describe(error)});
        },
        services_.pool);
}

void ReviewsController::send(const std::string& reviewID, const std::string& text, QObject* receiver,
                             OutcomeHandler done) {
    auto clients = services_.clients;
    const std::string nameSpace = this->nameSpace();
    // The App Store ID serves only the lookup after a refusal; posting the response needs just the
    // review's ID. That is why a missing app does not stop the send here.
    const auto app = services_.store->app(appID_);
    const std::string appStoreId = app ? app->appStoreId : std::string();
    // Becomes null when the sheet is destroyed. The callbacks belong to the controller, so they
    // test this before calling done, which may refer to the sheet.
    QPointer<QObject> sheet(receiver);
    BackgroundOperation::detached<bool>(
        this,
        [clients, nameSpace, appStoreId, reviewID, text] {
            const auto client = clients(nameSpace);
            try {
                client->createCustomerReviewResponse(reviewID, text);
            } catch (const ASCError& error) {
                if (!refusedAsNotFound(error))
                    throw;
                // Three outcomes: true when the review is still listed, false when it is not, and
                // unset when the listing itself failed.
                std::optional<bool> listed;
                try {
                    const auto reviews = client->getCustomerReviews(appStoreId, pullLimit, std::nullopt);
                    listed = std::any_of(reviews.begin(), reviews.end(),
                                         [&](const auto& review) { return review.id == reviewID; });
                } catch (const std::exception&) {
                    // Not known whether the review is listed: the refusal itself says the most.
                }
                // The inner handler has ended by now, so this rethrows App Store Connect's
                // original refusal, not the listing's failure.
                if (!listed)
                    throw;
                if (!*listed)
                    throw ReviewGone(error.description());
                throw std::runtime_error("App Store Connect didn't post the reply: " + error.description());
            }
            return true;
        },
        [this, sheet, done, reviewID, text](bool) {
            // Logged first and announced second, before the sheet is considered, so closing the
            // sheet loses no record of a posted reply.
            replyLog().record(reviewID, text);
            Q_EMIT replyLogChanged();
            if (sheet)
                done({text, std::nullopt});
        },
        [sheet, done](std::exception_ptr error) {
            if (sheet)
                done({std::nullopt, describe(error), isReviewGone(error)});
        },
        services_.pool);
}

// The flag is set first: it makes later pulls refuse and lets pullEnded() pass its own test. The
// waiter is stored before either branch, so it is there even when no pull runs. Stopping is a
// request only; a running pull releases the waiters from its success or failure callback.
void ReviewsController::stop(std::function<void()> ended) {
    stopped_ = true;
    if (ended)
        stopWaiters_.push_back(std::move(ended));
    if (pull_.isRunning()) {
        pull_.requestStop();
    } else {
        pullEnded();
    }
}

// Does nothing after an ordinary pull. The list is emptied as it is taken, so each waiter is
// queued once, and the application object is the timer's context, so the waiters still run if this
// controller is destroyed first.
void ReviewsController::pullEnded() {
    if (!stopped_)
        return;
    // Outside this object's own calls: a waiter may release the last reference to it.
    for (auto& waiter : std::exchange(stopWaiters_, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(waiter));
}

}  // namespace vantrel::app
