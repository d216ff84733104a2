// Vantrel/Reviews/ReviewsController.hpp
//
// One app's customer reviews: pulls the newest 50 with their responses into the review cache, has the
// unclassified ones sorted by the AI, and brings the reply log in line with what the pull returned;
// drafts a reply with the AI and sends it as the review's developer response, recording it in the log.
// It lives in the app's session, so a pull outlives the tab that started it; one pull at a time, a
// second is refused while one runs. Without an AI stack the pull goes on unclassified.
//
// A pull is one call on a worker: the client of the app's key ("app-" + id, else the global one), the
// AI stack, then the review service. State: running "Pulling reviews from ASC…", running
// "Classifying with Kestrio…" once the client is made, then finished "Pulled N · M new · K classified"
// or idle with the failure's text in lastError(); a pull some of whose classifications failed ends idle
// too, its summary and the first failure in lastError().
//
// A send that App Store Connect refuses as not found looks the review up in its listing (the newest
// pullLimit): the review is gone only when it is no longer listed; else the reply was not posted.
//
// Drafts and sends run detached: a draft's result goes to its receiver (the sheet) only while it is
// there; a send's result goes to the controller, which writes the log even when the sheet was closed,
// then tells the sheet if it is still open.
//
// Thread-safety: GUI thread only; the work captures values, never the controller.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QPointer>

#include "Core/AI/ReviewReplyDrafter.hpp"
#include "Core/ASO/ASOClaudeStack.hpp"
#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/ASCClientFactory.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Reviews/ReviewReplyLog.hpp"

namespace vantrel::app {

class AppSettings;

class ReviewsController : public QObject {
    Q_OBJECT
public:
    struct RefreshState {
        enum class Kind { idle, running, finished };
        Kind kind = Kind::idle;
        std::string message;
        friend bool operator==(const RefreshState&, const RefreshState&) = default;
    };

    struct Services {
        std::shared_ptr<CoreStore> store{};
        StoredKeyClients clients{};
        // The AI client and model; throws when none can be made. Empty: no AI.
        std::function<ASOClaudeStack::Components()> aiStack{};
        AppSettings* settings = nullptr;  // the reply log
        std::shared_ptr<const Clock> clock{};
        TaskPool& pool;
    };

    // The outcome of a draft or a send: the text, or the error's description; for a send refused as
    // not found, whether the review is gone from App Store Connect's listing too.
    struct Outcome {
        std::optional<std::string> text;
        std::optional<std::string> error;
        bool reviewGone = false;
    };
    using OutcomeHandler = std::function<void(const Outcome&)>;

    // The application's: the key stored for the app (else the global one) over `http`, the shared AI
    // stack, the process's settings.
    static Services standard(std::shared_ptr<CoreStore> store, std::shared_ptr<const HTTPClient> http,
                             std::shared_ptr<const Clock> clock, TaskPool& pool);

    static constexpr int pullLimit = 50;
    static constexpr double aiCacheLifetime = 86400;

    ReviewsController(std::string appID, Services services, QObject* parent = nullptr);
    ~ReviewsController() override;

    const std::string& appID() const { return appID_; }
    std::string nameSpace() const;
    const RefreshState& refreshState() const { return state_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    // The last pull's per-review classification failures.
    const std::vector<std::string>& classificationErrors() const { return classificationErrors_; }
    bool isPulling() const { return pull_.isRunning(); }
    ReviewReplyLog replyLog() const;
    TimePoint now() const { return services_.clock->now(); }

    // Refused (false) while a pull runs, after stop(), or while the app has no App Store ID.
    bool pull();
    // The draft of a reply to one review; `done` runs only while `receiver` is there.
    void draft(const std::string& reviewID, const std::string& developerNote, QObject* receiver,
               OutcomeHandler done);
    // Sends the (already trimmed) text; a success is logged whether or not `receiver` is still there.
    void send(const std::string& reviewID, const std::string& text, QObject* receiver, OutcomeHandler done);

    // Stops a running pull; `ended` runs from the event loop once it has returned.
    void stop(std::function<void()> ended);

signals:
    void refreshStateChanged();
    void replyLogChanged();

private:
    void setState(RefreshState state);
    void pullEnded();

    std::string appID_;
    Services services_;
    BackgroundOperation pull_;
    RefreshState state_;
    std::optional<std::string> lastError_;
    std::vector<std::string> classificationErrors_;
    bool stopped_ = false;
    std::vector<std::function<void()>> stopWaiters_;
};

}  // namespace vantrel::app
