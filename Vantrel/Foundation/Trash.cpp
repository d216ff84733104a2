/*
 * Hands an item to Qt's trash, then judges from the landing path whether it reached a trash
 * folder.
 */
#include "Vantrel/Foundation/Trash.hpp"

#include <system_error>

#include <QFile>
#include <QStandardPaths>
#include <QString>

namespace vantrel::app {

namespace fs = std::filesystem;

bool moveToTrash(const fs::path& item) {
    const fs::path data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString();
    std::error_code error;
    // Errors here are ignored, since the move below decides the result.
    for (const char* part : {"files", "info"}) {
        fs::create_directories(data / "Trash" / part, error);
        fs::permissions(data / "Trash", fs::perms::owner_all, fs::perm_options::replace, error);
    }
    QString landed;
    if (!QFile::moveToTrash(QString::fromStdString(item.string()), &landed))
        return false;
    const fs::path where = landed.toStdString();
    // For ~/.local/share/Trash/files/a.txt the parent is "files" and the grandparent "Trash"; a
    // folder such as .Trash-1000 on another file system passes by its prefix.
    const fs::path trash = where.parent_path().parent_path().filename();
    const bool inTrash = where.parent_path().filename() == "files" &&
                         (trash == "Trash" || trash.string().starts_with(".Trash"));
    if (!inTrash) {
        fs::rename(where, item, error);
        return false;
    }
    return true;
}

}  // namespace vantrel::app
