// Vantrel/Foundation/InstanceActivation.hpp
//
// How one Vantrel asks the one already running to show its window. SessionBusActivation (over the
// session bus) is the real one; tests use tests/support/FakeInstanceActivation.hpp.
//
// listen offers the request to later launches and runs `show` on the GUI thread for each; false when
// the offer could not be made (no bus, or another instance holds the name). askRunningToShow sends the
// request and waits for the answer; false when nobody answered.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

namespace vantrel::app {

class InstanceActivation {
public:
    virtual ~InstanceActivation() = default;
    virtual bool listen(std::function<void()> show) = 0;
    virtual bool askRunningToShow() = 0;
};

}  // namespace vantrel::app
