// tests/support/RecordingSleeper.hpp
//
// A Sleeper that never waits: it records every requested delay and returns at once. It can be told
// to report a stop at the n-th call, standing in for a cancelled wait.
//
// Thread-safety: the record is locked; several threads may sleep at once.
#pragma once

#include <mutex>
#include <optional>
#include <vector>

#include "Core/Foundation/Time.hpp"

namespace vantrel::testing {

class RecordingSleeper final : public Sleeper {
public:
    bool sleep(Seconds wait, std::stop_token stop) const override;

    // The waits asked for, in seconds.
    std::vector<double> delays() const;
    // The call with this index (0-based) returns false, as a stopped wait does.
    void stopAtCall(std::size_t index);

private:
    mutable std::mutex lock_;
    mutable std::vector<double> delays_;
    std::optional<std::size_t> stopAt_;
};

}  // namespace vantrel::testing
