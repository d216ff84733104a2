// Vantrel/Shell/Views/FontDatabaseWarmUp.hpp
//
// Fills the font database on a thread of its own while the program starts, so the first window's
// first text does not wait for it: fontconfig reads its configuration and caches from the moment the
// warm-up is made, before the application object exists, and Qt's font database lists the fonts on
// the same thread once populate() is called. A thread that asks for a font meanwhile waits for the
// database as it would for its own filling.
//
// Lifetime: made before the QGuiApplication; the Filling that populate() returns must go before the
// application does (declare it after the application). The destructor waits for the thread.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace vantrel::app {

class FontDatabaseWarmUp {
public:
    // Waits, when it goes, for the listing populate() started.
    class [[nodiscard]] Filling {
    public:
        explicit Filling(FontDatabaseWarmUp& warmUp) : warmUp_(&warmUp) {}
        ~Filling();
        Filling(const Filling&) = delete;
        Filling& operator=(const Filling&) = delete;

    private:
        FontDatabaseWarmUp* warmUp_;
    };

    FontDatabaseWarmUp();
    ~FontDatabaseWarmUp();
    FontDatabaseWarmUp(const FontDatabaseWarmUp&) = delete;
    FontDatabaseWarmUp& operator=(const FontDatabaseWarmUp&) = delete;

    // Lets the thread list the fonts into Qt's database; needs the QGuiApplication.
    Filling populate();

private:
    enum class Next { wait, list, stop };
    void run();
    void tell(Next next);
    void awaitDone();

    std::mutex lock_;
    std::condition_variable changed_;
    Next next_ = Next::wait;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace vantrel::app
