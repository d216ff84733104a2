// Vantrel/Screenshots/GeneratorLauncher.hpp
//
// The seam through which an app's Screenshots tab opens the screenshot generator: each call opens it
// anew, over one fresh slide of the given device kind, for the app with `appID` (whose metadata
// folder receives what it adds). GeneratorWindowLauncher opens the generator window; tests record the
// calls with a fake.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include "Vantrel/Generator/Document/CanvasKind.hpp"

namespace vantrel::app {

class GeneratorLauncher {
public:
    virtual ~GeneratorLauncher() = default;
    virtual void open(const std::string& appID, CanvasKind kind) = 0;
};

}  // namespace vantrel::app
