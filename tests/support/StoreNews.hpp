// tests/support/StoreNews.hpp
//
// The data store's news as a test tells it to a StoreChanges that relays no store: one committed batch
// of rows of one model, of one app or (none) of every app. Header-only.
//
// Thread-safety: values.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Core/Stores/ChangeBatch.hpp"

namespace vantrel::testing {

inline ChangeBatch batchOf(std::string_view model, const std::optional<std::string>& appID = std::nullopt) {
    ChangeBatch batch;
    batch.note(model, appID);
    return batch;
}

}  // namespace vantrel::testing
