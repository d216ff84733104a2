/*
 * Folder work runs entry by entry outside the transaction, and the records are then written inside
 * a single one.
 */
#include "Vantrel/Home/AppImportBatch.hpp"

#include "Core/Foundation/Cancellation.hpp"
#include "Vantrel/Home/AddAppSheetModel.hpp"

namespace vantrel::app {

AppImportBatch::Result AppImportBatch::store(CoreStore& store, std::vector<Entry> entries,
                                             std::stop_token stop, const ProgressFunction& progress) {
    const int total = static_cast<int>(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        throwIfCancelled(stop);
        entries[i].app.metadataFolderBookmark = AddAppSheetModel::setUpFolder(entries[i].folder);
        if (progress)
            progress(static_cast<int>(i) + 1, total,
                     "Setting up " + std::to_string(i + 1) + " of " + std::to_string(total) + " apps\u2026");
    }
    // The loop looks at the token only before each folder, so a stop during the last one is caught
    // here; nothing below checks it again.
    throwIfCancelled(stop);
    Result result;
    store.connection().transaction([&] {
        for (std::size_t i = 0; i < entries.size(); ++i) {
            try {
                store.insertWithFirstLocale(entries[i].app);  // its own savepoint: a refusal undoes it alone
                result.stored.push_back(i);
            } catch (const std::exception& error) {
                // Caught inside the lambda, so one refused record does not end the transaction and
                // the loop goes on with the next.
                result.failed.push_back({i, error.what()});
            }
        }
    });
    return result;
}

}  // namespace vantrel::app
