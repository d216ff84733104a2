// tests/support/FakeVersionBump.hpp
//
// A version bump for the app screen's and the bump sheet's tests, in the metadata session it is given:
// the live context and the suggestion are public fields the test sets; each request is recorded in
// `bumpRequests` and keeps its completion until finishBump() runs it. stop() keeps its `ended`
// likewise. Header-only, for the application's tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Vantrel/Session/VersionBumpInterface.hpp"

namespace vantrel::testing {

class FakeVersionBump final : public app::VersionBumpInterface {
public:
    explicit FakeVersionBump(app::MetadataControllerInterface& metadata) : metadata_(metadata) {}

    std::optional<PlatformContext> live;
    std::string suggestion = "1.0.0";
    std::vector<std::string> bumpRequests;
    std::function<void()> ended;

    // Runs the kept completion of the last request with `outcome`.
    void finishBump(const BumpVersionOutcome& outcome) {
        auto done = std::exchange(done_, nullptr);
        if (done)
            done(outcome);
    }

    app::MetadataControllerInterface& metadata() const override { return metadata_; }
    std::optional<PlatformContext> liveContext() const override { return live; }
    std::string suggestedNextVersion() const override { return suggestion; }
    bool bumpVersion(const std::string& requested, std::function<void(BumpVersionOutcome)> done) override {
        bumpRequests.push_back(requested);
        done_ = std::move(done);
        return true;
    }
    void stop(std::function<void()> whenEnded) override { ended = std::move(whenEnded); }

private:
    app::MetadataControllerInterface& metadata_;
    std::function<void(BumpVersionOutcome)> done_;
};

}  // namespace vantrel::testing
