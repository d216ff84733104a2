// Vantrel/Home/Views/ProceedsCardView.hpp
//
// The home page's proceeds card, drawn from the texts and flags of home::proceedsCard: the card on a
// panel (heading, total, change, currency menu, sparkline, downloads, footnote, reload), or one of the
// rows shown in its place (empty, loading, vendor prompt, failure). Nothing to show leaves it hidden.
// showFootnote puts a newer card's footnote in place, so its "updated …" follows the clock.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>
#include <string>

#include "Vantrel/Home/ProceedsCard.hpp"
#include "Vantrel/Home/Views/HomePanel.hpp"

namespace vantrel::app {

class TokenLabel;

class ProceedsCardView : public HomePanel {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> reload;
        std::function<void()> openSettings;
        std::function<void(const std::string& code)> chooseCurrency;
    };

    ProceedsCardView(const home::ProceedsCard& card, Actions actions, QWidget* parent = nullptr);

    // Nothing while no card with a footnote shows.
    void showFootnote(const home::ProceedsCard& card);

private:
    QWidget* reloadButton(bool busy);

    Actions actions_;
    TokenLabel* footnote_ = nullptr;
};

}  // namespace vantrel::app
