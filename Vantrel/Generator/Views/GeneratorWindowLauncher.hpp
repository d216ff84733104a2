// Vantrel/Generator/Views/GeneratorWindowLauncher.hpp
//
// The real generator launcher: each call makes a workspace of one slide of the kind asked for, over
// the app read from the store and its metadata folders (the folder the app's bookmark resolves to,
// and in it the platform context last selected, else the first), and shows the generator window
// over it, window-modal to the main window. Closing the window drops the workspace. An app the store
// no longer has opens the generator without an app. Without a library in the services the launcher
// makes one over the program's resources at the first opening.
//
// Thread-safety: GUI thread only.
#pragma once

#include <memory>

#include <QPointer>
#include <QWidget>

#include "Vantrel/Generator/GeneratorServices.hpp"
#include "Vantrel/Generator/Illustrations/IllustrationLibrary.hpp"
#include "Vantrel/Generator/Views/GeneratorViewServices.hpp"
#include "Vantrel/Screenshots/GeneratorLauncher.hpp"

namespace vantrel::app {

class GeneratorWindowLauncher final : public GeneratorLauncher {
public:
    GeneratorWindowLauncher(GeneratorServices services, GeneratorViewServices views,
                            QWidget* window = nullptr);
    void setWindow(QWidget* window) { window_ = window; }
    void open(const std::string& appID, CanvasKind kind) override;

    static GeneratorFolders foldersFor(const ManagedApp& app);

private:
    GeneratorServices services_;
    GeneratorViewServices views_;
    std::unique_ptr<IllustrationLibrary> library_;  // made at the first opening, not at the start
    QPointer<QWidget> window_;
};

}  // namespace vantrel::app
