// Vantrel/Settings/KeyFileDrop.hpp
//
// What a drop on a private-key zone comes to. Only the first dropped item is looked at; it must be a
// local file. Its extension, ignoring case, must be "p8": the file is then imported; any other
// extension (kept in its case, empty when the name has none) is refused with the caller's message.
//
// Thread-safety: pure functions.
#pragma once

#include <QList>
#include <QString>
#include <QUrl>

namespace vantrel::app {

struct KeyFileDrop {
    enum class Kind { refused, ignored, import, wrongType };
    Kind kind = Kind::refused;  // refused: nothing was dropped; ignored: the item is no local file
    QString path;               // import
    QString extension;          // wrongType, as the file has it
};

KeyFileDrop keyFileDrop(const QList<QUrl>& urls);

}  // namespace vantrel::app
