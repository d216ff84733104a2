// Vantrel/Competitors/Views/CompetitorsStackedView.hpp
//
// The user's app on top and every tracked competitor below, as cards of one layout: role badge, title
// and subtitle with their length counters, seller, genre and rating, the description's first 200
// characters and a strip of up to ten screenshots with a "+n" tile for the rest. A click on a
// screenshot opens it enlarged in the lightbox; the store link opens the product page.
//
// A lookup that answers redraws its own card alone; a change of the list keeps every card whose
// content is the same and makes only the others.
//
// Thread-safety: GUI thread only.
#pragma once

#include <map>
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
        friend bool operator==(const Card&, const Card&) = default;
    };
    // A rival's card with the divider under it.
    struct Slot {
        Card card;
        QWidget* widget = nullptr;
    };

    Card ourCard() const;
    Card rivalCard(const CompetitorEntry& entry) const;
    void build();
    void arrangeRivals();
    void updateOurs();
    void updateRival(const QString& competitorID);
    QWidget* makeSlot(const Card& card);
    // Puts a fresh card for `card` in place of `old`, the one in `layout`, and deletes `old` later.
    QWidget* replaceCard(QLayout& layout, QWidget* old, const Card& card);
    QWidget* makeCard(const Card& card, QWidget* parent);
    QWidget* makeStrip(const std::vector<std::string>& screenshots, QWidget* parent);
    void openLightbox(const std::string& address);

    StackedComparisonModel model_;
    DesktopServices* desktop_;
    AppIconCache& icons_;
    QVBoxLayout* column_;
    QVBoxLayout* ourBox_ = nullptr;  // holds our card
    QVBoxLayout* rivals_ = nullptr;  // one slot per rival, or the empty note
    Card ours_;
    QWidget* ourCard_ = nullptr;
    QWidget* emptyNote_ = nullptr;
    std::map<std::string, Slot> slots_;  // by competitor id
};

}  // namespace vantrel::app
