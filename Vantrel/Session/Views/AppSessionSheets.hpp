// Vantrel/Session/Views/AppSessionSheets.hpp
//
// Makes the sheets of an app session's parts, over the part the session holds: the build sheet with
// the app screen's two follow-ups, the version-bump sheet, and the TestFlight sheet with its hand-off
// to a new build. Each sheet is a child of `parent`, not yet shown. None when the part is not one the
// program made; the app screen shows a placeholder naming the sheet then. The program's
// AppSessionFactory implements this too, as it knows the parts it made; tests use a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include "Vantrel/Session/BuildControllerInterface.hpp"
#include "Vantrel/Session/TestFlightControllerInterface.hpp"
#include "Vantrel/Session/VersionBumpInterface.hpp"

class QDialog;
class QWidget;

namespace vantrel::app {

class AppSessionSheets {
public:
    virtual ~AppSessionSheets() = default;

    virtual QDialog* makeBuildSheet(BuildControllerInterface& build, QWidget* parent,
                                    std::function<void()> onRequestSubmit,
                                    std::function<void()> onRequestTestFlight) = 0;
    virtual QDialog* makeBumpSheet(VersionBumpInterface& bump, QWidget* parent) = 0;
    virtual QDialog* makeTestFlightSheet(TestFlightControllerInterface& testFlight, QWidget* parent,
                                         std::function<void()> onRequestBuildNewVersion) = 0;
};

}  // namespace vantrel::app
