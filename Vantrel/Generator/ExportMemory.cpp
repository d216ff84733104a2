/*
 * Counts bytes under one mutex and lets drawings sleep on a condition variable until theirs fit.
 * join and draw add to held_ and return a hold whose destructor subtracts the same bytes through
 * leave or release, then wakes the waiters. The holds keep a plain reference, so the ExportMemory
 * must outlive them.
 */
#include "Vantrel/Generator/ExportMemory.hpp"

#include "Vantrel/Generator/ExportConcurrency.hpp"

namespace vantrel::app {

ExportMemory& ExportMemory::process() {
    static ExportMemory* memory = new ExportMemory;  // never destroyed: late drawings may still end
    return *memory;
}

ExportMemory::Export::Export(ExportMemory& memory, std::uint64_t pictureBytes)
    : memory_(memory), pictureBytes_(pictureBytes) {}

ExportMemory::Export::~Export() {
    memory_.leave(pictureBytes_);
}

ExportMemory::Drawing::Drawing(ExportMemory& memory, std::uint64_t bytes) : memory_(memory), bytes_(bytes) {}

ExportMemory::Drawing::~Drawing() {
    memory_.release(bytes_, true);
}

std::unique_ptr<ExportMemory::Export> ExportMemory::join(const Measure& measure, std::uint64_t pictureBytes) {
    const std::lock_guard guard(lock_);
    if (exports_++ == 0) {
        // Runs with lock_ held, so measure must not call back into this object.
        const auto available = measure ? measure() : ExportConcurrency::availableMemory();
        budget_ = available ? std::optional(*available / 2) : std::nullopt;
    }
    held_ += pictureBytes;
    return std::unique_ptr<Export>(new Export(*this, pictureBytes));
}

std::unique_ptr<ExportMemory::Drawing> ExportMemory::draw(std::uint64_t bytes, std::stop_token stop) {
    std::unique_lock guard(lock_);
    ++waiting_;
    // Sleeping drops the lock. With a budget of 100 and 70 held, a drawing of 40 waits; once
    // another gives back 20, 50 + 40 fits. A stop yields false only if the condition still fails.
    const bool got = released_.wait(
        guard, stop, [&] { return !budget_ || drawingsUnderWay_ == 0 || held_ + bytes <= *budget_; });
    --waiting_;
    if (!got)
        return nullptr;
    ++drawingsUnderWay_;
    held_ += bytes;
    return std::unique_ptr<Drawing>(new Drawing(*this, bytes));
}

void ExportMemory::release(std::uint64_t bytes, bool drawing) {
    {
        const std::lock_guard guard(lock_);
        held_ -= bytes;
        if (drawing)
            --drawingsUnderWay_;
    }
    // Wakes all, since the waiters need different amounts.
    released_.notify_all();
}

void ExportMemory::leave(std::uint64_t pictureBytes) {
    {
        const std::lock_guard guard(lock_);
        held_ -= pictureBytes;
        // Without a budget the remaining waiters pass, and the next join measures anew.
        if (--exports_ == 0)
            budget_.reset();
    }
    released_.notify_all();
}

std::optional<std::uint64_t> ExportMemory::budget() const {
    const std::lock_guard guard(lock_);
    return budget_;
}

std::uint64_t ExportMemory::held() const {
    const std::lock_guard guard(lock_);
    return held_;
}

int ExportMemory::waitingDrawings() const {
    const std::lock_guard guard(lock_);
    return waiting_;
}

}  // namespace vantrel::app
