// tests/Stores/CoreStoreTesting.hpp
//
// The store of the core store's tests, in a temporary folder, and the rows they fill it with. The
// metadata tests use it too, for the store's cascades and migration over their own tables.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "Core/Foundation/Time.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "tests/support/TemporaryHome.hpp"

namespace vantrel::testing {

inline TimePoint at(int seconds) {
    return TimePoint(std::chrono::seconds(1'770'000'000 + seconds)) + std::chrono::nanoseconds(123456789);
}

inline ManagedApp makeApp(const std::string& id, const std::string& slug, int created = 0) {
    ManagedApp app;
    app.id = id;
    app.slug = slug;
    app.displayName = "Display " + slug;
    app.bundleId = "com.example." + slug;
    app.sourceLocale = "en-US";
    app.createdAt = at(created);
    app.updatedAt = at(created);
    return app;
}

inline const std::string kApp1 = "11111111-1111-4111-8111-111111111111";
inline const std::string kApp2 = "22222222-2222-4222-8222-222222222222";
inline const std::string kWorkspace = "C3A1F2B4-5D6E-4F70-8A9B-0C1D2E3F4A5B";

class CoreStoreTest : public ::testing::Test {
protected:
    testing::TemporaryFolder folder_;
    CoreStore store_{folder_.path() / "Pondrel" / "store.sqlite"};

    std::int64_t count(const std::string& table) {
        auto query = store_.connection().prepare("SELECT count(*) FROM \"" + table + "\"");
        query.step();
        return query.integer(0);
    }
};

}  // namespace vantrel::testing
