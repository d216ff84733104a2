// Vantrel/Design/LocaleFlag.hpp
//
// The flag shown beside an App Store locale code: the two regional indicator symbols of the code's
// region (which an emoji font draws as the region's flag), or the globe U+1F310 when no region can be
// found. A trailing two-character region subtag wins over both fixed tables.
//
// Thread-safety: the tables are built once under function-local statics; callable from any thread.
#pragma once

#include <QString>

namespace vantrel::app {

QString localeFlagEmoji(const QString& code);

}  // namespace vantrel::app
