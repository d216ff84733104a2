/*
 * Forwards to CoreStore, so the header's templates need not include it.
 */
#include "Tracking/TrackingRows.hpp"

#include "Stores/CoreStore.hpp"

namespace vantrel::rows {

std::string canonicalUUID(const std::string& text) {
    return CoreStore::canonicalUUID(text);
}

}  // namespace vantrel::rows
