// bench/OffscreenApplication.hpp
//
// The one QApplication of a widget benchmark, on the offscreen platform unless the caller chose one.
// Header-only.
#pragma once

#include <cstdlib>

#include <QApplication>

namespace vantrel::bench {

inline QApplication& offscreenApplication() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Never destroyed: torn down after Qt's own statics at exit, it would crash.
    static auto* app = new QApplication(argc, argv);
    return *app;
}

}  // namespace vantrel::bench
