// tests/support/FakeAppSessionSheets.hpp
//
// The sheets of an app session's parts for the app screen's tests: each sheet is made by the function
// the test sets in its member of the same name; a sheet without one is none. Header-only, for the
// application's widget tests.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include "Vantrel/Session/Views/AppSessionSheets.hpp"

namespace vantrel::testing {

class FakeAppSessionSheets final : public app::AppSessionSheets {
public:
    std::function<QDialog*(app::BuildControllerInterface&, QWidget*, std::function<void()>,
                           std::function<void()>)>
        build;
    std::function<QDialog*(app::VersionBumpInterface&, QWidget*)> bump;
    std::function<QDialog*(app::TestFlightControllerInterface&, QWidget*, std::function<void()>)> testFlight;

    QDialog* makeBuildSheet(app::BuildControllerInterface& controller, QWidget* parent,
                            std::function<void()> onRequestSubmit,
                            std::function<void()> onRequestTestFlight) override {
        return build ? build(controller, parent, std::move(onRequestSubmit), std::move(onRequestTestFlight))
                     : nullptr;
    }
    QDialog* makeBumpSheet(app::VersionBumpInterface& each, QWidget* parent) override {
        return bump ? bump(each, parent) : nullptr;
    }
    QDialog* makeTestFlightSheet(app::TestFlightControllerInterface& controller, QWidget* parent,
                                 std::function<void()> onRequestBuildNewVersion) override {
        return testFlight ? testFlight(controller, parent, std::move(onRequestBuildNewVersion)) : nullptr;
    }
};

}  // namespace vantrel::testing
