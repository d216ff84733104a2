// Renders the Metadata tab's views in both schemes to <view>-<scheme>.png in the build's
// design-renders folder, so a person can look at them: the grid, the loading skeleton, the empty
// state and the status banners.
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Spinner.hpp"
#include "Vantrel/Metadata/MetadataMatrixModel.hpp"
#include "Vantrel/Metadata/Views/MatrixLoadingPlaceholder.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrix.hpp"
#include "Vantrel/Metadata/Views/MetadataMatrixView.hpp"
#include "Vantrel/Metadata/Views/MetadataStatusBanner.hpp"

namespace vantrel::app {
namespace {

using Status = MetadataSnapshot::CellStatus;

// Draws the Metadata tab's widgets over hand-made data and writes each one to disk as a picture,
// once per colour scheme. Each test fills a model or some banner contents, brings the widget into
// the wanted state and hands it to save, which applies the scheme's palette, shows the widget,
// grabs it and writes it to the path renderPath builds. The one thing asserted is that the image
// could be written; how it looks is left to the eye. The tests share no data, and each model is
// declared before the matrix that holds a pointer to it, so it outlives that matrix.
QString renderPath(const QString& name, ColorScheme scheme) {
    QDir folder(QStringLiteral(VANTREL_DEFAULT_RENDER_DIR));
    // Writing an image does not create folders, so the folder and its missing parents are made
    // here. An existing folder is left as it is.
    folder.mkpath(QStringLiteral("."));
    // The scheme becomes a suffix: "metadata-empty" in the dark scheme gives
    // metadata-empty-dark.png, and any other scheme gives -light.png.
    return folder.filePath(
        name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
}

// A failed assertion here returns from this function only, so the calling test still runs to its
// end but is marked failed. The caller keeps ownership of the widget, which is left shown.
void save(QWidget& widget, const QString& name, ColorScheme scheme, QSize size) {
    widget.setPalette(schemePalette(scheme));
    widget.setAutoFillBackground(true);
    widget.resize(size);
    widget.show();
    // Layout and resize work waits in the event queue; without this step the grab could catch the
    // widget before its children have their final places.
    QApplication::processEvents();
    // The widget paints itself into the pixmap, so other windows on the screen cannot end up in
    // the picture.
    const QImage image = widget.grab().toImage();
    ASSERT_TRUE(image.save(renderPath(name, scheme)));
}

// Five locales showing every cell state: over limit, near it, empty, never pulled, edited, the source.
void fillSample(MetadataMatrixModel& model) {
    std::map<std::string, std::map<FieldType, MetadataSnapshot::Cell>> cells;
    const std::vector<std::string> locales{"en-US", "en-GB", "de-DE", "ja", "pt-BR"};
    for (const auto& locale : locales) {
        // Counts and limits are written by hand, not measured. The description below claims 3900
        // of 4000 characters although its text is far shorter, which gives a near-limit cell
        // without a huge string.
        cells[locale][FieldType::name] = {Status::ok, 14, 30, "Notes — " + locale, {}};
        cells[locale][FieldType::subtitle] = {Status::ok, 24, 30, "Quick notes, anywhere 24", {}};
        cells[locale][FieldType::description] = {Status::ok,
                                                 3900,
                                                 4000,
                                                 "Write it down before it's gone. Notes keeps your ideas, "
                                                 "lists and plans in one calm place, synced "
                                                 "across your devices.",
                                                 {}};
        cells[locale][FieldType::promotionalText] = {Status::ok, 40, 170, "Now with folders and tags.", {}};
        cells[locale][FieldType::keywords] = {Status::ok, 60, 100, "notes,memo,journal,todo,list", {}};
    }
    // Replaces the cell from the loop: 105 characters against a limit of 100, with the matching
    // status set explicitly.
    cells["de-DE"][FieldType::keywords] = {Status::overLimit, 105, 100, "notizen,memo,tagebuch,aufgaben", {}};
    cells["ja"][FieldType::promotionalText] = {Status::empty, 0, 170, "", {}};
    cells["pt-BR"].erase(FieldType::releaseNotes);
    // The loop sets no release notes, so en-US alone has this cell. The other locales lack the
    // entry altogether, which differs from the empty cell given to ja above.
    cells["en-US"][FieldType::releaseNotes] = {Status::ok, 22, 4000, "Fixes and improvements.", {}};
    // The edit's new value equals the en-GB name already in the snapshot, and its old value is
    // plain "Notes".
    const std::vector<PendingChange> pending{
        PendingChange("en-GB", FieldType::name, "Notes", "Notes — en-GB", false)};
    model.setState(MetadataSnapshot(locales, cells), pending, "en-US");
}

// The parameter is the colour scheme. A new TEST_P on this class gets a run in each scheme from
// the instantiation at the end, with nothing more to register.
class MetadataGalleryTest : public ::testing::TestWithParam<ColorScheme> {};

TEST_P(MetadataGalleryTest, Grid) {
    MetadataMatrixModel model;
    fillSample(model);
    MetadataMatrix matrix(&model);
    // Not pulling, no progress line and no error. As the model already has locales, the matrix
    // shows its grid.
    matrix.refresh(false, QString(), std::nullopt);
    save(matrix, QStringLiteral("metadata-matrix"), GetParam(), QSize(1400, 860));
}

// Hebrew and Arabic texts beside English ones: each paragraph set from the side it starts on.
TEST_P(MetadataGalleryTest, RightToLeftCells) {
    std::map<std::string, std::map<FieldType, MetadataSnapshot::Cell>> cells;
    const std::vector<std::string> locales{"en-US", "he", "ar-SA"};
    const std::map<std::string, std::pair<std::string, std::string>> texts{
        {"en-US", {"Notes", "Write it down before it's gone. Notes keeps your ideas in one calm place."}},
        {"he", {"פתקים", "כתבו לפני שזה נעלם. פתקים שומר את הרעיונות שלכם במקום אחד רגוע."}},
        {"ar-SA", {"ملاحظات", "اكتبها قبل أن تضيع. تحفظ ملاحظات أفكارك في مكان واحد هادئ."}}};
    for (const auto& [locale, text] : texts) {
        cells[locale][FieldType::name] = {Status::ok, 5, 30, text.first, {}};
        // The added second line is Latin text, so the Hebrew and Arabic cells each hold one
        // paragraph in either direction. The counts 5 and 70 are the same for all three locales
        // and do not follow the texts.
        cells[locale][FieldType::description] = {Status::ok, 70, 4000, text.second + "\nNotes 2.0", {}};
    }
    MetadataMatrixModel model;
    model.setState(MetadataSnapshot(locales, cells), {}, "en-US");
    MetadataMatrix matrix(&model);
    matrix.refresh(false, QString(), std::nullopt);
    save(matrix, QStringLiteral("metadata-matrix-rtl"), GetParam(), QSize(1000, 640));
}

TEST_P(MetadataGalleryTest, Skeleton) {
    MetadataMatrixModel model;
    MetadataMatrix matrix(&model);
    // The loading face needs a model without locales; once there is data, a running pull leaves
    // the grid in view.
    matrix.refresh(true, QStringLiteral("Pulling iOS 2.4 (1/3)…"), std::nullopt);
    // Set after refresh, which is what switches to the loading face and starts the shimmer.
    matrix.loading()->setShimmerPhase(0.45);
    save(matrix, QStringLiteral("metadata-skeleton"), GetParam(), QSize(1100, 860));
}

TEST_P(MetadataGalleryTest, EmptyState) {
    MetadataMatrixModel model;
    MetadataMatrix matrix(&model);
    matrix.refresh(false, QString(), std::nullopt);
    save(matrix, QStringLiteral("metadata-empty"), GetParam(), QSize(900, 500));
}

TEST_P(MetadataGalleryTest, Banners) {
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(12);
    // The column owns each banner and deletes it at the end of the test. The banner is returned so
    // that a caller can still reach its parts, as the first one does for its spinner.
    auto add = [&](StatusBannerContent content) {
        auto* banner = new MetadataStatusBanner(&column);
        banner->setContent(content);
        layout->addWidget(banner);
        return banner;
    };
    StatusBannerContent pulling;
    // Gives the counter in front of the detail: "1/3 · Pulling iOS 2.4…".
    pulling.text = StatusBannerContent::progressText(1, 3, QStringLiteral("Pulling iOS 2.4…"));
    pulling.fraction = StatusBannerContent::progressFraction(1, 3);
    pulling.elideMiddle = true;
    pulling.secondaryText = true;
    add(pulling)->spinner()->setPhase(0.3);
    StatusBannerContent translating;
    translating.leading = StatusBannerContent::Leading::symbol;
    translating.symbol = QStringLiteral("globe");
    translating.text = StatusBannerContent::progressText(3, 12, QStringLiteral("de-DE · description"));
    translating.fraction = StatusBannerContent::progressFraction(3, 12);
    translating.elideMiddle = true;
    translating.secondaryText = true;
    add(translating);
    StatusBannerContent done;
    done.leading = StatusBannerContent::Leading::symbol;
    done.symbol = QStringLiteral("checkmark.circle.fill");
    done.text = QStringLiteral("Pulled 3 contexts · 40 locales · 240 fields.");
    done.tint = StatusBannerContent::Tint::success;
    add(done);
    // This content is derived from an OperationStatus instead of being filled in by hand, so the
    // picture shows what the conversion chooses. The dereference relies on a notice yielding
    // content.
    add(*StatusBannerContent::from(OperationStatus::noticeWith("No versions found on App Store Connect.")));
    StatusBannerContent failed;
    failed.leading = StatusBannerContent::Leading::symbol;
    failed.symbol = QStringLiteral("exclamationmark.triangle.fill");
    failed.text = QStringLiteral(
        "Pushed 4 · 1 failed.\nFirst error: The provided entity includes an attribute with "
        "a value that has already been used.");
    failed.tint = StatusBannerContent::Tint::danger;
    failed.selectable = true;
    failed.copyButton = true;
    add(failed);
    // The stretch takes the height left over, so the banners are not pulled apart to fill the 400
    // pixels.
    layout->addStretch(1);
    save(column, QStringLiteral("metadata-banners"), GetParam(), QSize(900, 400));
}

// The lambda names each run, such as Grid/dark. GoogleTest needs these names to be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Schemes, MetadataGalleryTest,
                         ::testing::Values(ColorScheme::light, ColorScheme::dark),
                         [](const auto& info) { return info.param == ColorScheme::dark ? "dark" : "light"; });

}  // namespace
}  // namespace vantrel::app
