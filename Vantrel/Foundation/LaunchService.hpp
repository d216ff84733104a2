// Vantrel/Foundation/LaunchService.hpp
//
// What the start-up order asks of the long-lived background services. A PausingService runs while
// the application is active and stops when it becomes inactive or hidden; a MonitoringService, once
// started, runs for the life of the process and is asked to check when the application returns.
// start() does nothing when the service already runs; stop() is safe when it is stopped.
//
// Thread-safety: GUI thread only.
#pragma once

namespace vantrel::app {

class PausingService {
public:
    virtual ~PausingService() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

class MonitoringService {
public:
    virtual ~MonitoringService() = default;
    virtual void start() = 0;
    virtual void checkIfDue() = 0;
};

}  // namespace vantrel::app
