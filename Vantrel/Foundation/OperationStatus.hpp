// Vantrel/Foundation/OperationStatus.hpp
//
// The one status every controller publishes, read alike by its views and by its own operations (an
// operation refuses to start while it is busy): idle; pulling (a message, and the contexts done of all
// once known); translating and pushing (items done, items in all, a message); completed with a
// message, which may be a notice (it ran, but found nothing to work on: no versions); failed with the
// error's description. The first three are busy. A plain value, compared with all its members.
//
// A controller sets it busy when it claims itself for an operation, reports progress through the
// runner's progress function (BackgroundOperation: done, total, message, coalesced), and sets it
// completed or failed when the result or the error comes back.
#pragma once

#include <optional>
#include <string>

#include <QMetaType>

namespace vantrel::app {

struct OperationStatus {
    enum class Kind { idle, pulling, translating, pushing, completed, failed };

    Kind kind = Kind::idle;
    int completed = 0;  // pulling: contexts done; translating, pushing: items done
    int total = 0;      // 0 while not known
    std::string message;
    bool notice = false;  // completed: the message tells of something missing, not of a success

    static OperationStatus idle() { return {}; }
    static OperationStatus pulling(std::string message, int done = 0, int total = 0) {
        return {Kind::pulling, done, total, std::move(message)};
    }
    static OperationStatus translating(int done, int total, std::string message) {
        return {Kind::translating, done, total, std::move(message)};
    }
    static OperationStatus pushing(int done, int total, std::string message) {
        return {Kind::pushing, done, total, std::move(message)};
    }
    static OperationStatus completedWith(std::string message) {
        return {Kind::completed, 0, 0, std::move(message)};
    }
    static OperationStatus noticeWith(std::string message) {
        return {Kind::completed, 0, 0, std::move(message), true};
    }
    static OperationStatus failedWith(std::string description) {
        return {Kind::failed, 0, 0, std::move(description)};
    }

    bool isBusy() const {
        return kind == Kind::pulling || kind == Kind::translating || kind == Kind::pushing;
    }
    // completed / total within 0...1 while busy with a known total; absent otherwise.
    std::optional<double> fraction() const;

    friend bool operator==(const OperationStatus&, const OperationStatus&) = default;
};

// The reason an action is disabled while its controller runs another operation.
inline constexpr const char* anotherOperationIsRunning = "Another operation is running.";

}  // namespace vantrel::app

Q_DECLARE_METATYPE(vantrel::app::OperationStatus)
