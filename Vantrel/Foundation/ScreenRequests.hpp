// Vantrel/Foundation/ScreenRequests.hpp
//
// The requests one part of the application makes of a screen it cannot reach: show an app (the tray, a
// review notification), switch the open settings window to a pane, start the coach-mark tour (a menu
// command), pull a newly created app (for that app's detail screen), open the screenshot generator of
// an app (for that app's Screenshots tab). One typed signal each; app ids are the stored ones.
//
// The program makes one and hands it to every part that asks or answers; a request nobody answers
// does nothing.
//
// Thread-safety: GUI thread only.
#pragma once

#include <string>

#include <QObject>

#include "Vantrel/Foundation/SettingsTabID.hpp"

namespace vantrel::app {

class ScreenRequests : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void selectAppRequested(const std::string& appID);
    void settingsPaneRequested(vantrel::app::SettingsTabID pane);
    void tourRequested();
    void autoPullRequested(const std::string& appID);
    void generatorRequested(const std::string& appID);
};

}  // namespace vantrel::app
