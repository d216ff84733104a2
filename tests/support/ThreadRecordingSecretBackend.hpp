// tests/support/ThreadRecordingSecretBackend.hpp
//
// An in-memory SecretBackend that records the thread of every lookup, for tests that check which
// thread reads the keyring.
//
// Thread-safety: locked; may be shared between threads.
#pragma once

#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/InMemorySecretBackend.hpp"

namespace vantrel::testing {

class ThreadRecordingSecretBackend final : public SecretBackend {
public:
    std::optional<std::string> lookup(const std::string& service, const std::string& account) const override {
        {
            std::lock_guard guard(lock_);
            lookupThreads_.push_back(std::this_thread::get_id());
        }
        return inner_.lookup(service, account);
    }
    void store(const std::string& service, const std::string& account,
               const std::string& value) const override {
        inner_.store(service, account, value);
    }
    void remove(const std::string& service, const std::string& account) const override {
        inner_.remove(service, account);
    }
    std::vector<std::thread::id> lookupThreads() const {
        std::lock_guard guard(lock_);
        return lookupThreads_;
    }

private:
    InMemorySecretBackend inner_;
    mutable std::mutex lock_;
    mutable std::vector<std::thread::id> lookupThreads_;
};

}  // namespace vantrel::testing
