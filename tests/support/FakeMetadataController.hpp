// tests/support/FakeMetadataController.hpp
//
// A metadata controller for the app screen's tests: every observed value and guard is a public field
// the test sets (announce() then signals the change), and every operation is recorded by name in
// `calls`, in order. The calls that take a completion and a context keep it until the test runs it
// with finish(). stop() keeps its `ended` likewise. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <QPointer>

#include "Vantrel/Metadata/MetadataControllerInterface.hpp"

namespace vantrel::testing {

// Answers from plain stored values: the getters return what the test put in the public fields, and
// the operations mostly just log their name. Setting a field signals nothing, so a test sets its
// fields first and then calls announce(). Two operations can leave their completion in a map keyed
// by name, where finish() takes it out and runs it if its context still lives. The operations
// don't consult the guard fields: with pullAllowed false, pull() still returns true.
class FakeMetadataController final : public app::MetadataControllerInterface {
public:
    ManagedApp appValue;
    app::OperationStatus statusValue;
    MetadataSnapshot snapshotValue{{}, {}};
    std::vector<PendingChange> pendingValue;
    // Set on its own, not counted from pendingValue, so a test can have edits in contexts other
    // than the selected one.
    std::size_t editsInAllContexts = 0;
    std::optional<PullSummary> lastSummaryValue;
    std::optional<std::filesystem::path> folder;
    std::optional<PlatformContext> selected;
    std::vector<PlatformContext> contexts;
    std::optional<ScreenshotsCatalog> catalog;
    std::string source = "en-US";
    app::MetadataFacts factsValue;

    bool pullAllowed = true;
    // Independent of pullAllowed: a test that sets pullAllowed to false has to give the reason
    // too, or none is reported.
    std::optional<QString> pullReason;
    bool pushAllowed = false;
    std::optional<QString> pushReason;
    bool expandEnglishAllowed = false;
    bool translateAllowed = false;
    bool bumpAllowed = false;
    std::optional<QString> bumpReason;
    bool translationTargets = false;
    bool sourceReady = false;

    std::set<std::string> autoPulled;
    // While true, whenInitialLoadEnded() runs its call at once, before returning. Set to false
    // beforehand, the call waits for finish("initialLoad"), which leaves this field as it is.
    bool initialLoadEnded = true;
    std::vector<std::string> calls;
    std::vector<std::string> selectedIDs;
    std::function<void()> ended;
    PullReading reading;

    void announce() { Q_EMIT changed(); }
    bool called(const std::string& name) const {
        return std::find(calls.begin(), calls.end(), name) != calls.end();
    }
    // Runs the kept completion of `name` ("initialLoad", "ensureIconIfMissing").
    void finish(const std::string& name) {
        auto found = waiting_.find(name);
        if (found == waiting_.end())
            return;
        // Moved out and erased before the call runs, so the call can register a new completion
        // under the same name without finish() erasing that one afterwards.
        auto [context, call] = std::move(found->second);
        waiting_.erase(found);
        // The QPointer turns null when its context is destroyed, and the completion is then
        // dropped. A context given as null is treated the same way.
        if (context)
            call();
    }
    bool isWaiting(const std::string& name) const { return waiting_.count(name) != 0; }

    const ManagedApp& app() const override { return appValue; }
    const app::OperationStatus& status() const override { return statusValue; }
    const std::shared_ptr<app::SessionStatus>& sessionStatus() const override { return session_; }
    const MetadataSnapshot& snapshot() const override { return snapshotValue; }
    const std::vector<PendingChange>& pending() const override { return pendingValue; }
    std::size_t pendingEditsInAllContexts() const override { return editsInAllContexts; }
    const std::optional<PullSummary>& lastSummary() const override { return lastSummaryValue; }
    const std::optional<std::filesystem::path>& resolvedFolderURL() const override { return folder; }
    const std::optional<PlatformContext>& selectedContext() const override { return selected; }
    const std::vector<PlatformContext>& availableContexts() const override { return contexts; }
    const std::optional<ScreenshotsCatalog>& screenshotsCatalog() const override { return catalog; }
    std::string sourceLocale() const override { return source; }
    app::MetadataFacts facts() const override { return factsValue; }

    bool canPull() const override { return pullAllowed; }
    std::optional<QString> pullDisabledReason() const override { return pullReason; }
    bool canPush() const override { return pushAllowed; }
    std::optional<QString> pushDisabledReason() const override { return pushReason; }
    bool canExpandEnglish() const override { return expandEnglishAllowed; }
    bool canTranslate() const override { return translateAllowed; }
    bool canBumpVersion() const override { return bumpAllowed; }
    std::optional<QString> bumpDisabledReason() const override { return bumpReason; }
    bool hasTranslationTargets() const override { return translationTargets; }
    bool sourceLocaleIsReady() const override { return sourceReady; }

    std::set<std::string>& autoPulledAppIDs() override { return autoPulled; }

    void whenInitialLoadEnded(QObject* context, std::function<void()> call) override {
        // Logged under the method's name but kept under "initialLoad", so a test checks
        // called("whenInitialLoadEnded") and then runs finish("initialLoad").
        calls.push_back("whenInitialLoadEnded");
        if (initialLoadEnded)
            call();
        else
            waiting_["initialLoad"] = {QPointer<QObject>(context), std::move(call)};
    }
    void reloadFromDisk() override { calls.push_back("reloadFromDisk"); }
    void reloadScreenshotsCatalog() override { calls.push_back("reloadScreenshotsCatalog"); }
    void loadPersistedContexts() override { calls.push_back("loadPersistedContexts"); }
    bool prepareMetadataFolder() override {
        calls.push_back("prepareMetadataFolder");
        return folder.has_value();
    }
    void selectContext(const std::string& id) override {
        // The logged name tells this overload from the other. The id only goes into selectedIDs:
        // selected stays as it was and nothing is signalled.
        calls.push_back("selectContextID");
        selectedIDs.push_back(id);
    }
    void selectContext(const PlatformContext& context) override {
        calls.push_back("selectContext");
        // Set before the signal, so a directly connected slot that reads selectedContext() sees
        // the new context.
        selected = context;
        announce();
    }
    void ensureIconIfMissing(QObject* context, std::function<void()> done) override {
        calls.push_back("ensureIconIfMissing");
        // One completion per name: a second call before finish() replaces the first, which then
        // never runs.
        waiting_["ensureIconIfMissing"] = {QPointer<QObject>(context), std::move(done)};
    }
    void autoPullOncePerLaunch() override { calls.push_back("autoPullOncePerLaunch"); }
    bool pullUnlessEditedStarts = true;
    bool pullUnlessEdited() override {
        calls.push_back("pullUnlessEdited");
        return pullUnlessEditedStarts;
    }
    // The completion is dropped, not kept, so code waiting on it hears nothing back from this
    // fake.
    bool pull(std::function<void()>) override {
        calls.push_back("pull");
        return true;
    }
    void translate(bool retranslateAll) override {
        calls.push_back(retranslateAll ? "translateAll" : "translateMissing");
    }
    void revealMetadataFolder() override { calls.push_back("revealMetadataFolder"); }
    void adoptListedContexts(std::vector<PlatformContext>) override {
        calls.push_back("adoptListedContexts");
    }
    void adoptAppStoreId(const std::optional<std::string>&) override { calls.push_back("adoptAppStoreId"); }
    void adoptScreenshotsCatalog(const std::string&, ScreenshotsCatalog) override {
        calls.push_back("adoptScreenshotsCatalog");
    }
    void reviseContexts(const std::function<void(PlatformContext&)>&) override {
        calls.push_back("reviseContexts");
    }
    bool pullAfterVersionCreated(std::function<void()>) override {
        calls.push_back("pullAfterVersionCreated");
        return true;
    }
    // Not logged in calls; a test looks at reading, which holds the latest one given.
    void readAlongPulls(PullReading given) override { reading = std::move(given); }
    void stop(std::function<void()> whenEnded) override {
        calls.push_back("stop");
        // Kept, not run: the stop hasn't ended until the test calls ended itself. A second stop()
        // overwrites it.
        ended = std::move(whenEnded);
    }

private:
    // Made once and never replaced, so everyone who asks for sessionStatus() shares the same
    // object for the life of the fake.
    std::shared_ptr<app::SessionStatus> session_ = std::make_shared<app::SessionStatus>();
    std::map<std::string, std::pair<QPointer<QObject>, std::function<void()>>> waiting_;
};

}  // namespace vantrel::testing
