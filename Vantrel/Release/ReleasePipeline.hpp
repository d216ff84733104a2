// Vantrel/Release/ReleasePipeline.hpp
//
// An app's road from local metadata to a live version: six steps (metadata, screenshots, build,
// submit, review, live), each with a status and a short detail, the checklist of items under them
// (none without a context, else 10 to 12, grouped by step in step order) and the next-step hint.
// make() derives it from the release facts; it is never stored. Each step's status is derived on its
// own, so several may be `now` at once. A version the developer took out of review
// (DEVELOPER_REJECTED) is no rejection: it reads as one to submit again.
//
// Thread-safety: values and pure functions.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Vantrel/Release/ReleaseFacts.hpp"
#include "Vantrel/Release/SidebarHint.hpp"

namespace vantrel::app {

struct ReleasePipeline {
    enum class Status { done, now, todo, blocked };

    struct Step {
        enum class Kind { metadata, screenshots, build, submit, review, live };
        Kind kind = Kind::metadata;
        Status status = Status::todo;
        std::string detail;
        friend bool operator==(const Step&, const Step&) = default;
    };

    struct Item {
        enum class Mark { ok, now, todo, blocked, unknown };
        Step::Kind step = Step::Kind::metadata;
        std::string title;
        std::string detail;
        Mark mark = Mark::unknown;
        // The step's raw value, "/", and the title.
        std::string id() const;
        friend bool operator==(const Item&, const Item&) = default;
    };

    static constexpr std::array<Step::Kind, 6> allStepKinds = {Step::Kind::metadata, Step::Kind::screenshots,
                                                               Step::Kind::build,    Step::Kind::submit,
                                                               Step::Kind::review,   Step::Kind::live};

    std::optional<PlatformContext> context;
    std::vector<Step> steps;
    std::vector<Item> items;
    SidebarHint next;

    friend bool operator==(const ReleasePipeline&, const ReleasePipeline&) = default;

    static ReleasePipeline make(const ReleaseFacts& facts);
    // The items of one step, in their order.
    std::vector<Item> itemsFor(Step::Kind kind) const;
    // A step's status as an item's mark.
    static Item::Mark markFor(Status status);
};

std::string_view rawValue(ReleasePipeline::Step::Kind kind);  // "metadata", ...
std::optional<ReleasePipeline::Step::Kind> stepKindFromRawValue(std::string_view raw);
// "Metadata", "Screenshots", "Build", "Submit", "Review", "Live".
std::string_view stepName(ReleasePipeline::Step::Kind kind);

}  // namespace vantrel::app
