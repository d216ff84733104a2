// Vantrel/Foundation/WhenWorkEnded.hpp
//
// The end of a controller's stop: `ended` runs once `working` reads false (checked from the event loop,
// every 5 ms, with `owner` as context), itself from a later turn of the event loop, so it never runs
// inside a member of the owner and may release the last reference to it. An owner destroyed while its
// work still runs drops `ended` (its destructor waits for the work instead); nothing runs for an empty
// `ended`.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QObject>

namespace vantrel::app {

void whenWorkEnded(QObject* owner, std::function<bool()> working, std::function<void()> ended);

}  // namespace vantrel::app
