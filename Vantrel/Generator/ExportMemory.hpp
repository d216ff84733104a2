// Vantrel/Generator/ExportMemory.hpp
//
// The one memory budget every running Export All of the process draws within: half of what was
// available when the first of them began (ExportConcurrency::availableMemory), shared until the last
// one ends, so two slides exporting at once never each count the whole machine as theirs. An export
// holds the bytes of the pictures it decodes for its whole run; each drawing holds its own while it
// draws. A drawing waits while the others hold what it needs and one of them is under way (it ends and
// gives its bytes back); with none under way anywhere it draws regardless, so one drawing at a time
// always gets its try and fails, with the reason, only when its own allocations fail. Stopping ends the
// wait. Unknown memory makes no budget: nothing waits.
//
// Errors: none. Thread-safety: any thread; the holds may end on any thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>

namespace vantrel::app {

class ExportMemory {
public:
    using Measure = std::function<std::optional<std::uint64_t>()>;

    // The process's budget, which every Export All shares.
    static ExportMemory& process();

    // An export's share: its pictures' bytes, held until it goes.
    class Export {
    public:
        ~Export();
        Export(const Export&) = delete;
        Export& operator=(const Export&) = delete;

    private:
        friend class ExportMemory;
        Export(ExportMemory& memory, std::uint64_t pictureBytes);
        ExportMemory& memory_;
        std::uint64_t pictureBytes_;
    };

    // A drawing's bytes, held until it goes.
    class Drawing {
    public:
        ~Drawing();
        Drawing(const Drawing&) = delete;
        Drawing& operator=(const Drawing&) = delete;

    private:
        friend class ExportMemory;
        Drawing(ExportMemory& memory, std::uint64_t bytes);
        ExportMemory& memory_;
        std::uint64_t bytes_;
    };

    // Joins the budget; the first export of a run of them measures it with `measure`.
    std::unique_ptr<Export> join(const Measure& measure, std::uint64_t pictureBytes);
    // Waits for `bytes` as described above; none when `stop` came first.
    std::unique_ptr<Drawing> draw(std::uint64_t bytes, std::stop_token stop);

    // What the running exports share (none: unknown, or no export runs), what they hold, and how many
    // drawings wait for memory.
    std::optional<std::uint64_t> budget() const;
    std::uint64_t held() const;
    int waitingDrawings() const;

private:
    void release(std::uint64_t bytes, bool drawing);
    void leave(std::uint64_t pictureBytes);

    mutable std::mutex lock_;
    std::condition_variable_any released_;
    int exports_ = 0;
    int drawingsUnderWay_ = 0;
    int waiting_ = 0;
    std::uint64_t held_ = 0;
    std::optional<std::uint64_t> budget_;
};

}  // namespace vantrel::app
