// Vantrel/Shell/EventGuard.hpp
//
// The program's last guard around the delivery of an event. An exception a handler lets out cannot
// travel through Qt's frames (left alone it ends the program); delivered through the guard, it is
// caught, logged, and told to the user through `report`, queued onto the guard's thread so that it
// never runs inside the failed handler, and the event loop goes on. While a report is under way (a
// notice has an event loop of its own) a further failure is only logged, so a handler that fails on
// every repaint cannot pile up notices.
//
// Thread-safety: deliver runs on any thread (Qt delivers events in every thread); reports run on the
// guard's thread; setReport on the guard's thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <string>

#include <QObject>
#include <QString>

namespace vantrel::app {

class EventGuard : public QObject {
    Q_OBJECT
public:
    using Report = std::function<void(const QString& message)>;

    explicit EventGuard(QObject* parent = nullptr);

    void setReport(Report report) { report_ = std::move(report); }

    // Runs `delivery` and gives its result; false when it threw.
    template <class Delivery>
    bool deliver(Delivery&& delivery) noexcept {
        try {
            return delivery();
        } catch (...) {
            failed(std::current_exception());
            return false;
        }
    }

    // What the user reads for a failure whose description is `what`.
    static QString reportText(const std::string& what);

private:
    void failed(std::exception_ptr error) noexcept;

    Report report_;
    std::atomic<bool> reporting_{false};
};

}  // namespace vantrel::app
