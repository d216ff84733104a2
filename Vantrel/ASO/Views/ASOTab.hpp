// Vantrel/ASO/Views/ASOTab.hpp
//
// An app's ASO page: the sub-tab picker (Keywords, Competitors, Reviews; checkable buttons at most
// 280 px wide together), a divider, and the selected sub-tab's page. The Keywords page is the keyword
// workspace over the session's ASOWorkspaceModel; the other two come from ASOTabSlots.
//
// Thread-safety: GUI thread only.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string_view>

#include <QWidget>

class QStackedWidget;
class QToolButton;

namespace vantrel::app {

class ASOWorkspaceModel;
class CompetitorsController;
class KeywordWorkspace;
class ReviewsController;

class ASOTab : public QWidget {
    Q_OBJECT
public:
    enum class SubTab { keywords, competitors, reviews };
    static constexpr std::array<SubTab, 3> allSubTabs = {SubTab::keywords, SubTab::competitors,
                                                         SubTab::reviews};
    static std::string_view rawValue(SubTab tab);
    static std::optional<SubTab> subTab(std::string_view rawValue);
    static QString label(SubTab tab);
    static const char* symbol(SubTab tab);

    // Keeps the model while the tab lives, also when the session lets it go.
    // `competitors` and `reviews`, the session's, fill the Competitors and Reviews sub-tabs; without one
    // its sub-tab is a placeholder.
    explicit ASOTab(std::shared_ptr<ASOWorkspaceModel> workspace, QWidget* parent = nullptr,
                    std::shared_ptr<CompetitorsController> competitors = {},
                    std::shared_ptr<ReviewsController> reviews = {});

    SubTab selectedSubTab() const { return selected_; }
    void selectSubTab(SubTab tab);
    QToolButton* subTabButton(SubTab tab) const { return buttons_[static_cast<std::size_t>(tab)]; }
    KeywordWorkspace* keywords() const { return keywords_; }
    QWidget* page(SubTab tab) const;

private:
    std::shared_ptr<ASOWorkspaceModel> workspace_;
    SubTab selected_ = SubTab::keywords;
    std::array<QToolButton*, 3> buttons_{};
    QStackedWidget* pages_;
    KeywordWorkspace* keywords_;
};

}  // namespace vantrel::app
