// Vantrel/Generator/Views/LibrarySheet.hpp
//
// The illustration picker: a header ("Library", the subtitle, the search field, the folder menu,
// "Done"), the library's last error while it is set, the category chips and the grid of thumbnails
// (130 to 160 px columns, refitted on resize). The content is the empty state ("No illustrations
// yet" with "Choose folder…") when the library has nothing, a no-results note when the chip and the
// search leave nothing, else the grid. Choosing a cell reports its file once and closes the sheet;
// Done and Escape close it. Each opening starts with an empty search and All.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "Vantrel/Generator/Illustrations/IllustrationLibrary.hpp"
#include "Vantrel/Generator/Views/GeneratorViewServices.hpp"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QStackedWidget;

namespace vantrel::app {

class IllustrationThumbnails;

class LibrarySheet : public QDialog {
    Q_OBJECT
public:
    LibrarySheet(IllustrationLibrary& library, GeneratorViewServices services, QWidget* parent = nullptr);

    QMenu* folderMenu() const { return menu_; }
    void selectCategory(const std::optional<std::string>& category);
    void setSearch(const QString& text);
    void pick(const QListWidgetItem& item);
    void stopUsingCustomFolder();
    void revealCustomFolder();

signals:
    void picked(const QString& path);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildChips();
    void rebuildMenu();
    void refill();
    void refreshThumbnails();
    void fitGrid();
    void showError();

    IllustrationLibrary& library_;
    GeneratorViewServices services_;
    std::optional<std::string> category_;
    QString search_;
    QLabel* subtitle_;
    QLabel* error_;
    QLineEdit* searchField_;
    QMenu* menu_;
    QHBoxLayout* chips_;
    QStackedWidget* content_;
    QListWidget* grid_;
    IllustrationThumbnails* thumbnails_;
};

}  // namespace vantrel::app
