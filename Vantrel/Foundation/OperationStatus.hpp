// Vantrel/Foundation/OperationStatus.hpp
//
// The status every controller publishes: idle; busy with a fraction (0...1, or none when unknown) and
// a message; completed with a message; failed with the error's description. A plain value.
#pragma once

#include <optional>

#include <QMetaType>
#include <QString>

namespace vantrel::app {

struct OperationStatus {
    enum class Kind { idle, busy, completed, failed };

    Kind kind = Kind::idle;
    std::optional<double> fraction;  // busy only
    QString message;                 // busy, completed; the description when failed

    static OperationStatus idle() { return {}; }
    static OperationStatus busy(std::optional<double> fraction, QString message);
    static OperationStatus completed(QString message) {
        return {Kind::completed, std::nullopt, std::move(message)};
    }
    static OperationStatus failed(QString description) {
        return {Kind::failed, std::nullopt, std::move(description)};
    }

    bool isBusy() const { return kind == Kind::busy; }
    friend bool operator==(const OperationStatus&, const OperationStatus&) = default;
};

// The reason an action is disabled while its controller runs another operation.
inline constexpr const char* anotherOperationIsRunning = "Another operation is running.";

}  // namespace vantrel::app

Q_DECLARE_METATYPE(vantrel::app::OperationStatus)
