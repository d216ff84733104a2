#include "Vantrel/Reviews/ReviewsController.hpp"

#include <QCoreApplication>
#include <QTimer>

#include "Core/AI/AnthropicCredentialsLoader.hpp"
#include "Core/AI/ClaudeClient.hpp"
#include "Core/Client/ASCCredentialsLoader.hpp"
#include "Core/Tracking/ReviewsService.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

namespace {

constexpr const char* pullingMessage = "Pulling reviews from ASC…";
constexpr const char* classifyingMessage = "Classifying with Kestrio…";

std::string describe(std::exception_ptr error) {
    return BackgroundOperation::describe(error).toStdString();
}

ManagedApp requireApp(CoreStore& store, const std::string& appID) {
    auto app = store.app(appID);
    if (!app)
        throw std::runtime_error("This app is no longer in the library.");
    return *app;
}

}  // namespace

ReviewsController::Services ReviewsController::standard(std::shared_ptr<CoreStore> store,
                                                        std::shared_ptr<const HTTPClient> http,
                                                        std::shared_ptr<const Clock> clock, TaskPool* pool) {
    Services services;
    services.store = std::move(store);
    services.clients = storedKeyClients(defaultASCClientFactory(std::move(http)), KeychainStore());
    services.aiStack = [] {
        return ASOClaudeStack::make(
            AnthropicCredentialsLoader(std::make_shared<const KeychainStore>(KeychainStore::defaultService)),
            std::nullopt, aiCacheLifetime);
    };
    services.settings = &AppSettings::shared();
    services.clock = std::move(clock);
    services.pool = pool;
    return services;
}

ReviewsController::ReviewsController(std::string appID, Services services, QObject* parent)
    : QObject(parent),
      appID_(std::move(appID)),
      services_(std::move(services)),
      pull_(this, *services_.pool) {}

ReviewsController::~ReviewsController() = default;

std::string ReviewsController::nameSpace() const {
    return ASCCredentialsLoader::appNameSpace(appID_);
}

ReviewReplyLog ReviewsController::replyLog() const {
    return ReviewReplyLog(*services_.settings, services_.clock);
}

void ReviewsController::setState(RefreshState state) {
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
            const auto client = clients(nameSpace);
            std::optional<ASOClaudeStack::Components> ai;
            if (aiStack) {
                try {
                    ai = aiStack();
                } catch (const std::exception&) {
                    ai.reset();  // the pull goes on unclassified
                }
            }
            progress(0, 0, classifyingMessage);
            const ManagedApp app = requireApp(*store, appID);
            const ReviewsService service(client, ai ? ai->client : nullptr,
                                         ai ? ai->model : std::string(ClaudeClient::defaultModel), clock);
            return service.refresh(app, *store, pullLimit, std::nullopt, true, {}, stop);
        },
        [this](ReviewsService::RefreshOutcome outcome) {
            if (!stopped_) {
                replyLog().reconcile(outcome.responses, outcome.fetchedReviewIds, services_.clock->now());
                classificationErrors_ = outcome.errors;
                Q_EMIT replyLogChanged();
                setState({RefreshState::Kind::finished, "Pulled " + std::to_string(outcome.fetched) + " · " +
                                                            std::to_string(outcome.newRecords) + " new · " +
                                                            std::to_string(outcome.classified) +
                                                            " classified"});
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
            const auto review = CachedReview::find(*store, reviewID);
            if (!review)
                throw std::runtime_error("This review is no longer cached.");
            const auto ai = aiStack();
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
        *services_.pool);
}

void ReviewsController::send(const std::string& reviewID, const std::string& text, QObject* receiver,
                             OutcomeHandler done) {
    auto clients = services_.clients;
    const std::string nameSpace = this->nameSpace();
    QPointer<QObject> sheet(receiver);
    BackgroundOperation::detached<bool>(
        this,
        [clients, nameSpace, reviewID, text] {
            clients(nameSpace)->createCustomerReviewResponse(reviewID, text);
            return true;
        },
        [this, sheet, done, reviewID, text](bool) {
            replyLog().record(reviewID, text);
            Q_EMIT replyLogChanged();
            if (sheet)
                done({text, std::nullopt});
        },
        [sheet, done](std::exception_ptr error) {
            if (sheet)
                done({std::nullopt, describe(error)});
        },
        *services_.pool);
}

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

void ReviewsController::pullEnded() {
    if (!stopped_)
        return;
    // Outside this object's own calls: a waiter may release the last reference to it.
    for (auto& waiter : std::exchange(stopWaiters_, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(waiter));
}

}  // namespace vantrel::app
