/*
 * Splits the font work of one thread into two stages: fontconfig starts at once, and the listing
 * waits until next_ leaves wait. lock_ guards next_ and done_, and changed_ signals both.
 */
#include "Vantrel/Shell/Views/FontDatabaseWarmUp.hpp"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>

namespace vantrel::app {

FontDatabaseWarmUp::Filling::~Filling() {
    warmUp_->awaitDone();
}

FontDatabaseWarmUp::FontDatabaseWarmUp() : thread_([this] { run(); }) {}

FontDatabaseWarmUp::~FontDatabaseWarmUp() {
    tell(Next::stop);
    thread_.join();
}

FontDatabaseWarmUp::Filling FontDatabaseWarmUp::populate() {
    tell(Next::list);
    return Filling(*this);
}

void FontDatabaseWarmUp::tell(Next next) {
    {
        std::lock_guard guard(lock_);
        // The first request stands: after populate() the destructor's stop changes nothing.
        if (next_ == Next::wait)
            next_ = next;
    }
    changed_.notify_all();
}

void FontDatabaseWarmUp::run() {
    FcInit();
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return next_ != Next::wait; });
    if (next_ == Next::list) {
        // Listing runs unlocked, so tell() can still take the lock meanwhile.
        guard.unlock();
        QFontDatabase::families();
        guard.lock();
    }
    done_ = true;
    changed_.notify_all();
}

void FontDatabaseWarmUp::awaitDone() {
    std::unique_lock guard(lock_);
    changed_.wait(guard, [this] { return done_; });
}

}  // namespace vantrel::app
