// tests/support/FakeInstanceActivation.hpp
//
// An InstanceActivation for tests: counts the requests to show, answers them with `answers`, keeps the
// `show` given to listen so a test can run it as a later launch would. Header-only.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include "Vantrel/Foundation/InstanceActivation.hpp"

namespace vantrel::testing {

class FakeInstanceActivation final : public app::InstanceActivation {
public:
    bool answers = true;
    bool listenSucceeds = true;
    int asked = 0;
    std::function<void()> show;

    bool listen(std::function<void()> call) override {
        show = std::move(call);
        return listenSucceeds;
    }
    bool askRunningToShow() override {
        ++asked;
        return answers;
    }
};

}  // namespace vantrel::testing
