// Vantrel/Metadata/ContextPill.hpp
//
// The state pill of a platform context, which the app screen's header and the version-bump sheet
// show: the state's friendly label, else "Live" or "Next version" by state class.
//
// Thread-safety: a pure function.
#pragma once

#include <QString>

#include "Core/Stores/PlatformContext.hpp"

namespace vantrel::app {

QString pillText(const PlatformContext& context);

}  // namespace vantrel::app
