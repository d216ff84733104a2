// tests/support/FakeDetachedLauncher.hpp
//
// A detached launcher that starts nothing: records every launch (program, arguments, error log) and,
// when told, throws the given error instead.
//
// Thread-safety: locked.
#pragma once

#include <exception>
#include <mutex>
#include <vector>

#include "Core/Foundation/DetachedLauncher.hpp"

namespace vantrel::testing {

class FakeDetachedLauncher final : public DetachedLauncher {
public:
    struct Launch {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::optional<std::filesystem::path> errorLog;
    };

    void launch(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                const std::optional<std::filesystem::path>& errorLog = std::nullopt) const override {
        std::lock_guard guard(lock_);
        launches_.push_back(Launch{program, arguments, errorLog});
        if (error_)
            std::rethrow_exception(error_);
    }

    void failWith(std::exception_ptr error) {
        std::lock_guard guard(lock_);
        error_ = std::move(error);
    }
    std::vector<Launch> launches() const {
        std::lock_guard guard(lock_);
        return launches_;
    }

private:
    mutable std::mutex lock_;
    mutable std::vector<Launch> launches_;
    std::exception_ptr error_;
};

}  // namespace vantrel::testing
