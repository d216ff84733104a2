// Core/Foundation/Preferences.hpp
//
// The user's preferences as Core sees them: data and string values by key. The application installs
// its QSettings-backed store as the standard one at start, under the same keys; tests use an
// in-memory store from tests/support. Until one is installed, standardPreferences() is null and the
// services that need it keep nothing between runs.
//
// Thread-safety: implementations may be called from any thread; installing is locked.
#pragma once

#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class Preferences {
public:
    virtual ~Preferences() = default;
    virtual std::optional<std::string> data(const std::string& key) const = 0;
    virtual std::optional<std::string> string(const std::string& key) const = 0;
    virtual void setData(const std::string& key, std::string bytes) = 0;
    virtual void setString(const std::string& key, std::string value) = 0;
};

void setStandardPreferences(std::shared_ptr<Preferences> preferences);
std::shared_ptr<Preferences> standardPreferences();

}  // namespace vantrel
