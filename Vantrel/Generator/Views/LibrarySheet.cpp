// Vantrel/Generator/Views/LibrarySheet.cpp
#include "Vantrel/Generator/Views/LibrarySheet.hpp"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Generator/Illustrations/LibraryBrowsing.hpp"
#include "Vantrel/Generator/Views/FieldLineEdit.hpp"
#include "Vantrel/Generator/Views/GeneratorViewParts.hpp"
#include "Vantrel/Generator/Views/IllustrationThumbnails.hpp"

namespace vantrel::app {

namespace {

namespace Views = GeneratorViewParts;

// Shows the library's illustrations as a grid narrowed by category and search text, and reports
// the path of the one clicked. The chips set category_ and the field sets search_; refill applies
// both to the library's assets and chooses which page of content_ to show. The library's signals
// rebuild the chips, menu, grid and error line, so actions that change the folder just call
// library_ and leave the display to those signals. Thumbnails may arrive later, and their ready
// signal has the cells drawn again.
constexpr int thumbnailHeight = 130;
constexpr int cellMinimum = 130;
constexpr int cellMaximum = 160;
constexpr int cellSpacing = 12;
constexpr int gridInset = 16;
// Holds the asset's path as a string: both the key for its thumbnail and what picked sends.
constexpr int urlRole = Qt::UserRole + 1;

// Equal stretches above and below keep the content centred vertically. An empty detail or a null
// action is left out, and a given action becomes a child of the note through the layout, whatever
// parent it was made with.
QWidget* centredNote(const QString& title, const QString& detail, QWidget* action, QWidget* parent) {
    auto* note = new QWidget(parent);
    auto* column = new QVBoxLayout(note);
    column->addStretch(1);
    auto* heading = new QLabel(title, note);
    heading->setFont(designFont(15, QFont::DemiBold));
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    if (!detail.isEmpty()) {
        auto* text = Views::secondaryLabel(detail, calloutPoints, note);
        text->setWordWrap(true);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
    }
    if (action)
        column->addWidget(action, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return note;
}

}  // namespace

// Thumbnails are requested in device pixels, so they stay sharp when drawn at logical size: at a
// ratio of 1.5 the height is 130 * 1.5 = 195. The ratio is read once, here.
LibrarySheet::LibrarySheet(IllustrationLibrary& library, GeneratorViewServices services, QWidget* parent)
    : QDialog(parent),
      library_(library),
      services_(services),
      thumbnails_(new IllustrationThumbnails(static_cast<int>(thumbnailHeight * devicePixelRatioF()),
                                             services.pool, this)) {
    setWindowTitle(QStringLiteral("Library"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 540);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(14, 14, 14, 14);
    header->setSpacing(10);
    header->addWidget(Views::symbolImage(QStringLiteral("photo.on.rectangle.angled"), 16,
                                         &DesignTokens::Palette::ship, this));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(Views::panelTitle(QStringLiteral("Library"), this));
    subtitle_ = Views::secondaryLabel({}, 10, this);
    subtitle_->setObjectName(QStringLiteral("librarySubtitle"));
    titles->addWidget(subtitle_);
    header->addLayout(titles);
    header->addStretch(1);
    searchField_ = new FieldLineEdit(this);
    searchField_->setObjectName(QStringLiteral("librarySearch"));
    searchField_->setPlaceholderText(QStringLiteral("Search"));
    searchField_->setClearButtonEnabled(true);
    searchField_->addAction(symbolIcon(QStringLiteral("magnifyingglass")), QLineEdit::LeadingPosition);
    searchField_->setMaximumWidth(220);
    header->addWidget(searchField_);
    auto* menuButton = new QToolButton(this);
    menuButton->setObjectName(QStringLiteral("libraryMenu"));
    menuButton->setIcon(symbolIcon(QStringLiteral("ellipsis.circle")));
    menuButton->setToolTip(QStringLiteral("Library folder"));
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setAutoRaise(true);
    menuButton->setFixedWidth(32);
    menu_ = new QMenu(menuButton);
    menuButton->setMenu(menu_);
    header->addWidget(menuButton);
    auto* done = new QPushButton(QStringLiteral("Done"), this);
    // Push buttons in a dialog are auto-default unless told otherwise, and Enter in the search
    // field could then click one of them. The folder button and the chips are set the same way for
    // this reason.
    done->setAutoDefault(false);
    connect(done, &QPushButton::clicked, this, &QDialog::reject);
    header->addWidget(done);
    column->addLayout(header);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("libraryError"));
    error_->setWordWrap(true);
    error_->setContentsMargins(14, 0, 14, 8);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, paletteFor(*this).danger.qcolor());
    error_->setPalette(errorPalette);
    column->addWidget(error_);

    auto* chipScroll = new QScrollArea(this);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFixedHeight(44);
    auto* chipRow = new QWidget(chipScroll);
    chips_ = new QHBoxLayout(chipRow);
    chips_->setContentsMargins(14, 8, 14, 8);
    chips_->setSpacing(6);
    chipScroll->setWidget(chipRow);
    column->addWidget(chipScroll);

    content_ = new QStackedWidget(this);
    auto* choose = new QPushButton(symbolIcon(QStringLiteral("folder.badge.plus")),
                                   QStringLiteral("Choose folder…"), this);
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, [this] { library_.chooseFolder(*services_.picker); });
    // The order of the pages matters because refill selects them by number: 0 is this note for an
    // empty library, 1 the label for a search without results, 2 the grid.
    content_->addWidget(
        centredNote(QStringLiteral("No illustrations yet"),
                    QStringLiteral("Point Library at a folder with PNG/SVG files. Subfolders become "
                                   "categories (people, objects, abstract, threed)."),
                    choose, content_));
    auto* noResults = new QLabel(content_);
    noResults->setObjectName(QStringLiteral("noResults"));
    noResults->setAlignment(Qt::AlignCenter);
    noResults->setFont(designFont(15, QFont::DemiBold));
    content_->addWidget(noResults);
    auto* gridHolder = new QWidget(content_);
    auto* gridInsets = new QVBoxLayout(gridHolder);
    gridInsets->setContentsMargins(gridInset, gridInset, gridInset, 0);
    grid_ = new QListWidget(gridHolder);
    gridInsets->addWidget(grid_);
    grid_->setObjectName(QStringLiteral("libraryGrid"));
    grid_->setViewMode(QListView::IconMode);
    grid_->setResizeMode(QListView::Adjust);
    // Icon mode would otherwise let cells be dragged out of place.
    grid_->setMovement(QListView::Static);
    grid_->setUniformItemSizes(true);
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setIconSize(QSize(cellMinimum, thumbnailHeight));
    // The gap between cells is already part of the grid size set in fitGrid; spacing here would
    // add to it.
    grid_->setSpacing(0);
    grid_->setTextElideMode(Qt::ElideMiddle);
    connect(grid_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { pick(*item); });
    content_->addWidget(gridHolder);
    column->addWidget(content_, 1);

    connect(searchField_, &QLineEdit::textChanged, this, &LibrarySheet::setSearch);
    connect(&library_, &IllustrationLibrary::assetsChanged, this, [this] {
        rebuildChips();
        refill();
    });
    // The folder decides which entries the menu has and feeds the subtitle, which refill sets.
    connect(&library_, &IllustrationLibrary::customFolderURLChanged, this, [this] {
        rebuildMenu();
        refill();
    });
    connect(&library_, &IllustrationLibrary::lastErrorChanged, this, &LibrarySheet::showError);
    connect(thumbnails_, &IllustrationThumbnails::ready, this, &LibrarySheet::refreshThumbnails);
    // The signals report later changes only, so what the library already holds is shown once by
    // hand.
    rebuildMenu();
    rebuildChips();
    refill();
    showError();
}

// A checkable button flips its own state on a click, so clicking the current chip would leave it
// unchecked. Rebuilding the chips from category_ checks the matching one again and unchecks the
// rest.
void LibrarySheet::selectCategory(const std::optional<std::string>& category) {
    category_ = category;
    rebuildChips();
    refill();
}

// Serves both as the field's slot and as a call from code. From code, setText comes back here
// through textChanged, and the nested call finds the texts equal and goes no deeper. While the
// user types they are equal from the start, and skipping setText keeps the cursor and the undo
// history, which it would reset.
void LibrarySheet::setSearch(const QString& text) {
    search_ = text;
    if (searchField_->text() != text)
        searchField_->setText(text);
    refill();
}

// The path goes out before accept() ends the dialog, so a receiver hears of it while the sheet
// still exists. The item is not used after the signal.
void LibrarySheet::pick(const QListWidgetItem& item) {
    Q_EMIT picked(item.data(urlRole).toString());
    accept();
}

void LibrarySheet::stopUsingCustomFolder() {
    library_.forgetCustomFolder();
}

// Does nothing when no custom folder is set or no desktop service was given.
void LibrarySheet::revealCustomFolder() {
    if (const auto& folder = library_.customFolderURL(); folder && services_.desktop)
        services_.desktop->showInFileManager(QString::fromStdString(folder->string()));
}

void LibrarySheet::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The grid's viewport takes its new width once the layout has run.
    QTimer::singleShot(0, this, &LibrarySheet::fitGrid);
}

void LibrarySheet::rebuildChips() {
    // takeAt hands over the layout item, which has to be deleted here, while its widget is a
    // separate object. The closing stretch is an item too, but without a widget, hence the check.
    while (auto* item = chips_->takeAt(0)) {
        // deleteLater and not delete: a click on a chip leads here through selectCategory, so the
        // button being removed may still be in the middle of its own clicked signal.
        if (auto* widget = item->widget())
            widget->deleteLater();
        delete item;
    }
    for (const auto& chip : LibraryBrowsing::chips(library_.categories())) {
        auto* button = new QPushButton(QString::fromStdString(chip.label), chips_->parentWidget());
        button->setCheckable(true);
        button->setChecked(chip.category == category_);
        button->setAutoDefault(false);
        button->setFont(designFont(11));
        button->setProperty("chipCategory",
                            chip.category ? QString::fromStdString(*chip.category) : QString());
        // The category is captured by value because the button outlives the loop's chip.
        connect(button, &QPushButton::clicked, this,
                [this, category = chip.category] { selectCategory(category); });
        chips_->addWidget(button);
    }
    chips_->addStretch(1);
}

// The last two actions exist only while a custom folder is set, so the menu is built anew and not
// just updated.
void LibrarySheet::rebuildMenu() {
    menu_->clear();
    menu_->addAction(QStringLiteral("Choose folder…"), this,
                     [this] { library_.chooseFolder(*services_.picker); });
    menu_->addAction(QStringLiteral("Refresh"), this, [this] { library_.reload(); });
    if (library_.customFolderURL()) {
        menu_->addAction(QStringLiteral("Reveal in File Manager"), this, &LibrarySheet::revealCustomFolder);
        menu_->addSeparator();
        menu_->addAction(QStringLiteral("Stop using this folder"), this,
                         &LibrarySheet::stopUsingCustomFolder);
    }
}

// The subtitle is set and the grid emptied before either early return, so the subtitle is right on
// each page and no old cells remain behind the notes for refreshThumbnails to redraw.
void LibrarySheet::refill() {
    subtitle_->setText(
        QString::fromStdString(LibraryBrowsing::subtitle(library_.assets(), library_.customFolderURL())));
    grid_->clear();
    if (library_.assets().empty()) {
        content_->setCurrentIndex(0);
        return;
    }
    const auto shown = LibraryBrowsing::filteredAssets(library_.assets(), category_, search_.toStdString());
    if (shown.empty()) {
        // A category alone can leave nothing to show, so the text is quoted only if something
        // other than spaces was typed.
        const auto text = search_.trimmed().isEmpty()
                              ? QStringLiteral("No Results")
                              : QStringLiteral("No Results for “%1”").arg(search_.trimmed());
        // The cast holds only as long as page 1 is the plain label added in the constructor.
        static_cast<QLabel*>(content_->widget(1))->setText(text);
        content_->setCurrentIndex(1);
        return;
    }
    for (const auto& asset : shown) {
        // Passing the grid to the item's constructor appends the item and gives the grid ownership
        // of it.
        auto* item = new QListWidgetItem(QString::fromStdString(asset.displayName), grid_);
        item->setToolTip(QString::fromStdString(LibraryBrowsing::cellHelp(asset)));
        item->setData(urlRole, QString::fromStdString(asset.url.string()));
        item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    refreshThumbnails();
    fitGrid();
    content_->setCurrentIndex(2);
}

void LibrarySheet::refreshThumbnails() {
    const QSize icon = grid_->iconSize();
    const double ratio = devicePixelRatioF();
    for (int row = 0; row < grid_->count(); ++row) {
        auto* item = grid_->item(row);
        const auto image = thumbnails_->thumbnail(item->data(urlRole).toString().toStdString());
        // The pixmap is sized in device pixels and then told its ratio, so the drawing below uses
        // logical units. At a ratio of 2, a 130 by 130 icon gets 260 by 260 pixels, but its box is
        // still 129 wide.
        QPixmap cell(icon * ratio);
        cell.setDevicePixelRatio(ratio);
        cell.fill(Qt::transparent);
        QPainter painter(&cell);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const auto& tokens = paletteFor(*this);
        const QRectF box(QPointF(0.5, 0.5), QSizeF(icon) - QSizeF(1, 1));
        QPainterPath shape;
        shape.addRoundedRect(box, 10, 10);
        painter.fillPath(shape, tokens.text.withOpacity(0.04).qcolor());
        const QRectF inner = box.adjusted(8, 8, -8, -8);
        // Three cases: a usable image is fitted and centred, a null image gets the "photo" symbol,
        // and no image at all leaves just the empty box, to be drawn again on ready. In a 130 by
        // 130 icon the inner area is 113 by 113, so a 260 by 130 image is drawn at 113 by 56.5.
        if (image && !image->isNull()) {
            const QSizeF fitted = QSizeF(image->size()).scaled(inner.size(), Qt::KeepAspectRatio);
            painter.drawImage(
                QRectF(inner.center() - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), *image);
        } else if (image) {
            paintSymbol(painter, QRectF(inner.center() - QPointF(16, 16), QSizeF(32, 32)), "photo",
                        tokens.textDim.qcolor());
        }
        painter.setPen(QPen(tokens.border.withOpacity(0.4).qcolor(), 1));
        painter.drawPath(shape);
        // Painting has to end before the icon takes its copy of the pixmap.
        painter.end();
        item->setIcon(QIcon(cell));
    }
}

// Works out a column count from the minimum cell width, then shares the width among the columns
// within the two limits. A viewport 600 wide gives 612 / 142 = 4 columns and cells of 612 / 4 - 12
// = 141. At 250 there is one column, and its 250 is cut to 160. Below 130 the division yields 0,
// so the lower bound of 1 also prevents dividing by zero on the next line.
void LibrarySheet::fitGrid() {
    const int width = grid_->viewport()->width();
    const int columns = std::max(1, (width + cellSpacing) / (cellMinimum + cellSpacing));
    const int cell = std::clamp((width + cellSpacing) / columns - cellSpacing, cellMinimum, cellMaximum);
    grid_->setIconSize(QSize(cell, thumbnailHeight));
    grid_->setGridSize(QSize(cell + cellSpacing, thumbnailHeight + 36));
    // The cell pictures are drawn at the icon size, so a new size needs them drawn again.
    refreshThumbnails();
}

// Hiding the label, and not just emptying it, gives its height and margins back to the column when
// there is no error.
void LibrarySheet::showError() {
    const auto& error = library_.lastError();
    error_->setVisible(error.has_value());
    error_->setText(error.value_or(QString()));
}

}  // namespace vantrel::app
