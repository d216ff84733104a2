// tests/support/InMemoryPreferences.hpp
//
// Preferences held in two maps (data and string values), for the tests of services that keep
// values between runs.
//
// Thread-safety: locked.
#pragma once

#include <map>
#include <mutex>

#include "Core/Foundation/Preferences.hpp"

namespace vantrel::testing {

// The two maps are independent: one key can hold a data value and a string at once, and writing or
// reading one never touches the other.
class InMemoryPreferences final : public Preferences {
public:
    std::optional<std::string> data(const std::string& key) const override {
        std::lock_guard guard(lock_);
        // Looked up with find because operator[] would insert and cannot be used in a const
        // method. It also keeps a missing key (nullopt) apart from a stored empty value.
        const auto found = data_.find(key);
        return found == data_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<std::string> string(const std::string& key) const override {
        std::lock_guard guard(lock_);
        const auto found = strings_.find(key);
        return found == strings_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    void setData(const std::string& key, std::string bytes) override {
        std::lock_guard guard(lock_);
        // A later write to the same key replaces the earlier value.
        data_[key] = std::move(bytes);
    }
    void setString(const std::string& key, std::string value) override {
        std::lock_guard guard(lock_);
        strings_[key] = std::move(value);
    }

private:
    // Mutable so that the const readers can lock it.
    mutable std::mutex lock_;
    std::map<std::string, std::string> data_;
    std::map<std::string, std::string> strings_;
};

}  // namespace vantrel::testing
