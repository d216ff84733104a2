/*
 * Gives out one cached token until it nears its expiry; both constructors come down to a mint
 * function, so token() treats a real key and a substitute alike.
 */
#include "Core/Client/ASCTokenProvider.hpp"

namespace vantrel {

ASCTokenProvider::ASCTokenProvider(ASCAuth auth, ClockFunction clock)
    : mint_([auth = std::move(auth)](TimePoint now) { return auth.makeToken(now); }),
      clock_(std::move(clock)) {}

ASCTokenProvider::ASCTokenProvider(Minter mint, ClockFunction clock)
    : mint_(std::move(mint)), clock_(std::move(clock)) {}

std::string ASCTokenProvider::token() {
    std::lock_guard guard(lock_);
    const TimePoint now = clock_();
    // The threshold is fractional seconds; it is converted to the clock's own ticks so that the
    // sum stays a TimePoint.
    const auto threshold = std::chrono::duration_cast<TimePoint::duration>(
        std::chrono::duration<double>(ASCAuth::refreshThreshold));
    if (cached_ && cached_->expiresAt > now + threshold)
        return cached_->token;
    ASCToken fresh = mint_(now);  // throws unchanged; the old entry stays
    cached_ = std::move(fresh);
    return cached_->token;
}

void ASCTokenProvider::reset() {
    std::lock_guard guard(lock_);
    cached_.reset();
}

}  // namespace vantrel
