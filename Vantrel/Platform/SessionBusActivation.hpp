// Vantrel/Platform/SessionBusActivation.hpp
//
// The running Vantrel's "show your window" on the session bus: the name "com.quenlow.pondrel.Vantrel"
// with the object "/com/quenlow/pondrel/Vantrel" and its method Show of the interface of the same
// name. Asking waits at most five seconds, handling events meanwhile.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QDBusConnection>
#include <QObject>

#include "Vantrel/Foundation/InstanceActivation.hpp"

namespace vantrel::app {

class SessionBusActivation final : public QObject, public InstanceActivation {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.quenlow.pondrel.Vantrel")
public:
    static constexpr const char* serviceName = "com.quenlow.pondrel.Vantrel";
    static constexpr const char* objectPath = "/com/quenlow/pondrel/Vantrel";

    explicit SessionBusActivation(QDBusConnection connection = QDBusConnection::sessionBus(),
                                  QObject* parent = nullptr);
    ~SessionBusActivation() override;

    bool listen(std::function<void()> show) override;
    bool askRunningToShow() override;

public slots:
    Q_SCRIPTABLE void Show();

private:
    QDBusConnection connection_;
    std::function<void()> show_;
    bool listening_ = false;
};

}  // namespace vantrel::app
