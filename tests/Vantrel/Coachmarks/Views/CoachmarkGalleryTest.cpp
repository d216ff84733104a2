// Renders the coach-mark tour's card over a stand-in screen in both schemes to PNG files beside the
// design gallery, named coachmark-<below|above>-<scheme>.png, so a person can look at them.
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTabBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include "Vantrel/Coachmarks/Views/CoachmarkAnchors.hpp"
#include "Vantrel/Coachmarks/Views/CoachmarkHost.hpp"
#include "Vantrel/Design/DesignStyle.hpp"
#include "tests/Vantrel/Support.hpp"

namespace vantrel::app {
namespace {

// A stand-in for the per-app screen under the tour at `step`: its tab bar and its ship button are
// tagged, so the card points down at the one and up at the other.
std::unique_ptr<QWidget> coachmarkSample(CoachmarkStep step) {
    auto holder = std::make_unique<QWidget>();
    auto* folder = new QTemporaryDir;
    auto* settings = new AppSettings(folder->filePath("settings.ini"), holder.get());
    QObject::connect(settings, &QObject::destroyed, [folder] { delete folder; });
    auto* controller = new CoachmarkController(holder.get());
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 16);
    auto* header = new QHBoxLayout;
    auto* tabs = new QTabBar;
    for (const char* name : {"Metadata", "Screenshots", "ASO", "History", "Settings"})
        tabs->addTab(name);
    header->addWidget(tabs);
    header->addStretch(1);
    auto* ship = new QPushButton("Ship");
    setButtonStyle(*ship, ButtonStyleKind::ship);
    header->addWidget(ship);
    layout->addLayout(header);
    auto* table = new QTableWidget(8, 3);
    table->setHorizontalHeaderLabels({"Locale", "Title", "Subtitle"});
    table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(table, 1);
    auto* footer = new QHBoxLayout;
    footer->addStretch(1);
    auto* done = new QPushButton("Push");
    footer->addWidget(done);
    layout->addLayout(footer);
    coachmarkAnchor(tabs, CoachmarkStep::tabs);
    coachmarkAnchor(step == CoachmarkStep::ship ? done : ship, CoachmarkStep::ship);
    auto* host = new CoachmarkHost(content, *controller, *settings, QStringLiteral("seen"),
                                   QtScheduler::shared(), holder.get());
    auto* outer = new QVBoxLayout(holder.get());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(host);
    controller->setActiveStep(step);
    return holder;
}

// The card has a fixed size, drawn for the design's body text of 13 pixels: the design gallery's
// font, which this program's default is not.
TEST(CoachmarkGalleryTest, RendersTheCardBelowAndAboveItsTargetInBothSchemes) {
    const QFont previous = QApplication::font();
    QFont body = previous;
    body.setPointSizeF(9.75);  // 13 pixels at the offscreen platform's 96 dpi
    QApplication::setFont(body);
    for (const auto& [name, step] : {std::pair{"coachmark-below", CoachmarkStep::tabs},
                                     std::pair{"coachmark-above", CoachmarkStep::ship}}) {
        auto sample = coachmarkSample(step);
        testing::saveSchemeRenders(*sample, QString::fromLatin1(name), {720, 480});
    }
    QApplication::setFont(previous);
}

}  // namespace
}  // namespace vantrel::app
