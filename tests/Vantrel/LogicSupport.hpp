// tests/Vantrel/LogicSupport.hpp
//
// Helpers of the logic tests: run the GUI thread's queued calls until a condition holds.
#pragma once

#include <chrono>
#include <functional>

#include <QCoreApplication>
#include <QThread>

namespace vantrel::app::testing {

// Processes events until `done` holds or `timeout` passed; returns whether it held. The bound is
// generous, since a loaded machine may take many times as long as an idle one; a wait that ends in
// time costs nothing of it.
inline bool processUntil(const std::function<bool()>& done,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace vantrel::app::testing
