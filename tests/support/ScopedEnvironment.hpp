// tests/support/ScopedEnvironment.hpp
//
// Sets (or, with absent, unsets) one environment variable for the life of the object and restores
// the previous value afterwards. Not for concurrent tests in one process.
#pragma once

#include <optional>
#include <string>

namespace vantrel::testing {

class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, const std::optional<std::string>& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

}  // namespace vantrel::testing
