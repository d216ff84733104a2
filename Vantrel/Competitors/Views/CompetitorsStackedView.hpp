// Vantrel/Competitors/Views/CompetitorsStackedView.hpp
//
// The user's app on top and every tracked competitor below, as cards of one layout: role badge, title
// and subtitle with their length counters, seller, genre and rating, the description's first 200
// characters and a strip of up to ten screenshots with a "+n" tile for the rest. A click on a
// screenshot opens it enlarged in the lightbox; the store link opens the product page.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

#include "Vantrel/Competitors/StackedComparisonModel.hpp"

class QVBoxLayout;

namespace vantrel::app {

class AppIconCache;
class DesktopServices;

class CompetitorsStackedView : public QWidget {
    Q_OBJECT
public:
    CompetitorsStackedView(CompetitorsController& controller, DesktopServices* desktop, AppIconCache& icons,
                           QWidget* parent = nullptr);

    StackedComparisonModel& model() { return model_; }
    QString title() const;

private:
    struct Card {
        bool ours = false;
        std::string title;
        std::string subtitle;
        bool placeholderSubtitle = false;
        std::optional<std::string> seller;
        std::optional<std::string> genre;
        std::optional<double> rating;
        std::optional<std::int64_t> ratingCount;
        std::optional<std::string> description;
        std::vector<std::string> screenshots;
        std::string country;
        std::string appId;
    };

    Card ourCard() const;
    Card rivalCard(const CompetitorEntry& entry) const;
    void rebuild();
    QWidget* makeCard(const Card& card, QWidget* parent);
    QWidget* makeStrip(const std::vector<std::string>& screenshots, QWidget* parent);
    void openLightbox(const std::string& address);

    StackedComparisonModel model_;
    DesktopServices* desktop_;
    AppIconCache& icons_;
    QVBoxLayout* column_;
};

}  // namespace vantrel::app
