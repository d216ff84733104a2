/*
 * Ends a part's work in two ways, both setting the stopped flag before asking the runner to end:
 * stop() reports through a callback, while stopAndWait(), which the destructor uses, blocks.
 */
#include "Vantrel/Session/SessionPart.hpp"

#include "Vantrel/Foundation/WhenWorkEnded.hpp"

namespace vantrel::app {

SessionPart::SessionPart(QObject& owner, std::shared_ptr<MetadataControllerInterface> metadata,
                         TaskPool& pool, std::string category)
    : owner_(owner),
      metadata_(std::move(metadata)),
      logger_(std::string(kLogSubsystem), std::move(category)),
      runner_(std::make_unique<BackgroundOperation>(&owner, pool)) {}

SessionPart::~SessionPart() {
    stopAndWait();
}

void SessionPart::stop(std::function<void()> ended) {
    stopped_ = true;
    if (runner_)
        runner_->requestStop();
    whenWorkEnded(
        &owner_, [this] { return isRunning(); }, std::move(ended));
}

void SessionPart::stopAndWait() {
    stopped_ = true;
    // A repeated call, such as the destructor's after an explicit one, finds no runner and
    // returns.
    if (!runner_)
        return;
    runner_->requestStop();
    // Destroying the runner waits for its work.
    runner_.reset();
}

}  // namespace vantrel::app
