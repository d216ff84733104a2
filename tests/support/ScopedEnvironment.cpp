/*
 * Swaps one environment variable for the object's life and puts the earlier state back in the
 * destructor.
 */
#include "tests/support/ScopedEnvironment.hpp"

#include <cstdlib>

namespace vantrel::testing {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::optional<std::string>& value)
    : name_(std::move(name)) {
    // Copied before the change, since setenv or unsetenv may invalidate getenv's pointer. An unset
    // variable leaves saved_ empty, so the destructor unsets it again.
    if (const char* previous = std::getenv(name_.c_str()))
        saved_ = previous;
    if (value) {
        ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

ScopedEnvironment::~ScopedEnvironment() {
    if (saved_) {
        ::setenv(name_.c_str(), saved_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

}  // namespace vantrel::testing
