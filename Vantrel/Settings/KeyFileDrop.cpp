/*
 * Turns a drop into one outcome by testing for an empty list, then locality, then the extension.
 */
#include "Vantrel/Settings/KeyFileDrop.hpp"

#include <QFileInfo>

namespace vantrel::app {

KeyFileDrop keyFileDrop(const QList<QUrl>& urls) {
    if (urls.isEmpty())
        return {};
    const QUrl& first = urls.front();
    if (!first.isLocalFile())
        return {KeyFileDrop::Kind::ignored, {}, {}};
    const QString path = first.toLocalFile();
    // Only the part after the last dot counts: "a.b.p8" gives "p8".
    const QString extension = QFileInfo(path).suffix();
    if (extension.toLower() == QLatin1String("p8"))
        return {KeyFileDrop::Kind::import, path, {}};
    return {KeyFileDrop::Kind::wrongType, {}, extension};
}

}  // namespace vantrel::app
