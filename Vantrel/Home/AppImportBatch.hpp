// Vantrel/Home/AppImportBatch.hpp
//
// Stores a run of new apps as one write batch, so the store announces the apps once however many
// there are: each app's metadata folder is set up first (its bookmark goes into the record; a folder
// that cannot be made leaves the bookmark empty, as a single new app does), then every record with its
// first locale in one transaction. A record the store refuses is undone alone and named with its
// reason; the others are stored. A stop before the transaction stores nothing.
//
// Errors: OperationCancelled on that stop; StoreError when the transaction itself fails (nothing is
// stored).
//
// Thread-safety: any thread (a worker; the store may be written from any thread).
#pragma once

#include <cstddef>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/BackgroundOperation.hpp"

namespace vantrel::app {

class AppImportBatch {
public:
    struct Entry {
        ManagedApp app;
        std::filesystem::path folder;
    };
    struct Failure {
        std::size_t entry;  // its position in the batch
        std::string reason;
    };
    struct Result {
        std::vector<std::size_t> stored;  // positions in the batch, in order
        std::vector<Failure> failed;
    };

    // Reports one step per folder set up ("Setting up 3 of 200 apps…").
    static Result store(CoreStore& store, std::vector<Entry> entries, std::stop_token stop,
                        const ProgressFunction& progress);
};

}  // namespace vantrel::app
