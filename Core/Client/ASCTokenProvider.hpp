// Core/Client/ASCTokenProvider.hpp
//
// The token cache of one client: keeps the last minted token and hands it out while it expires more
// than ASCAuth::refreshThreshold seconds after the clock's reading; otherwise mints a new one with that
// same reading. A failed mint throws the minter's error unchanged and leaves the cache as it was.
// reset() forgets the token (after an HTTP 401), so the next token() mints anew.
//
// The clock is called exactly once per token() call, never by reset(), and once per now().
//
// Thread-safety: every copy of a client shares one provider through a shared_ptr; token() and reset()
// run one at a time under the provider's lock, so concurrent callers never mint twice for one window.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "Core/Client/ASCAuth.hpp"

namespace vantrel {

class ASCTokenProvider {
public:
    using ClockFunction = std::function<TimePoint()>;
    using Minter = std::function<ASCToken(TimePoint now)>;

    static TimePoint systemNow() { return std::chrono::system_clock::now(); }

    explicit ASCTokenProvider(ASCAuth auth, ClockFunction clock = systemNow);
    // Mints through `mint` in place of a key (tests count and fail mints with it).
    ASCTokenProvider(Minter mint, ClockFunction clock);

    ASCTokenProvider(const ASCTokenProvider&) = delete;
    ASCTokenProvider& operator=(const ASCTokenProvider&) = delete;

    std::string token();
    void reset();
    // The clock's reading, the time tokens are minted at: what a refusing server's date is held
    // against.
    TimePoint now() const { return clock_(); }

private:
    Minter mint_;
    ClockFunction clock_;
    std::mutex lock_;
    std::optional<ASCToken> cached_;
};

}  // namespace vantrel
