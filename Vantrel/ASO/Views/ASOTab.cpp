/*
 * Builds an app's ASO page from a row of exclusive buttons over a stack of three pages. A click
 * goes to selectSubTab(), which records the tab, checks its button and raises its page. The value
 * of a SubTab serves as the index into both the button array and the stack, so the enumerators,
 * allSubTabs and the order in which pages are added must agree. The tab shares ownership of the
 * workspace model, which the pages reach through a plain pointer or reference.
 */
#include "Vantrel/ASO/Views/ASOTab.hpp"

#include <algorithm>

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "Vantrel/ASO/ASOWorkspaceModel.hpp"
#include "Vantrel/ASO/Views/ASOTabLook.hpp"
#include "Vantrel/ASO/Views/ASOTabSlots.hpp"
#include "Vantrel/ASO/Views/KeywordWorkspace.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/Symbols.hpp"

namespace vantrel::app {

namespace {

constexpr int pickerWidth = 280;  // the widest a sub-tab button grows

}  // namespace

// Each result views a string literal, so it stays valid for good and its data() ends in a null
// character. The constructor relies on that ending when it builds object names.
std::string_view ASOTab::rawValue(SubTab tab) {
    switch (tab) {
        case SubTab::keywords:
            return "keywords";
        case SubTab::competitors:
            return "competitors";
        case SubTab::reviews:
            return "reviews";
    }
    return "keywords";
}

// The inverse of rawValue(), found by comparing each tab's name exactly: "reviews" gives
// SubTab::reviews, while "Reviews" or an empty text gives nullopt.
std::optional<ASOTab::SubTab> ASOTab::subTab(std::string_view raw) {
    for (const SubTab tab : allSubTabs)
        if (rawValue(tab) == raw)
            return tab;
    return std::nullopt;
}

QString ASOTab::label(SubTab tab) {
    switch (tab) {
        case SubTab::keywords:
            return QStringLiteral("Keywords");
        case SubTab::competitors:
            return QStringLiteral("Competitors");
        case SubTab::reviews:
            return QStringLiteral("Reviews");
    }
    return {};
}

const char* ASOTab::symbol(SubTab tab) {
    switch (tab) {
        case SubTab::keywords:
            return "magnifyingglass";
        case SubTab::competitors:
            return "rectangle.split.2x1";
        case SubTab::reviews:
            return "star.bubble";
    }
    return "";
}

// The model must not be null, as it is dereferenced at once. Both controllers may be null and are
// moved into the context, so the parameters are empty after that.
ASOTab::ASOTab(std::shared_ptr<ASOWorkspaceModel> model, QWidget* parent,
               std::shared_ptr<CompetitorsController> competitors, std::shared_ptr<ReviewsController> reviews)
    : QWidget(parent), workspace_(std::move(model)) {
    ASOWorkspaceModel& workspace = *workspace_;
    setObjectName(QStringLiteral("asoTab"));
    const ASOTabContext context{workspace.app(), workspace.defaultCountry(), &workspace,
                                std::move(competitors), std::move(reviews)};

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* picker = new QWidget(this);
    picker->setObjectName(QStringLiteral("asoSubTabs"));
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(20, 12, 20, 8);
    pickerLayout->setSpacing(2);
    auto* group = new QButtonGroup(this);
    // Exclusive means that checking one button unchecks the others, so selectSubTab() only has to
    // check the new one.
    group->setExclusive(true);
    for (const SubTab tab : allSubTabs) {
        auto* button = new QToolButton(picker);
        button->setObjectName(QStringLiteral("subTab-") + QString::fromLatin1(rawValue(tab).data()));
        button->setText(label(tab));
        button->setIcon(symbolIcon(QString::fromLatin1(symbol(tab))));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setCheckable(true);
        button->setAutoRaise(true);
        button->setFont(designFont(11, QFont::Medium));
        button->setIconSize(QSize(12, 12));
        button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        // The size hint depends on text, icon and font, so this has to come after they are set. A
        // hint of 90 gives a minimum of 106, and a hint of 300 is held at 280.
        button->setMinimumWidth(std::min(pickerWidth, button->sizeHint().width() + 16));
        button->setMaximumWidth(pickerWidth);
        group->addButton(button);
        pickerLayout->addWidget(button);
        buttons_[static_cast<std::size_t>(tab)] = button;
        // clicked() comes from a user's click and not from setChecked(), so the check made in
        // selectSubTab() does not call back into it.
        connect(button, &QToolButton::clicked, this, [this, tab] { selectSubTab(tab); });
    }
    layout->addWidget(picker, 0, Qt::AlignHCenter);
    layout->addWidget(horizontalDivider(this));

    pages_ = new QStackedWidget(this);
    keywords_ = new KeywordWorkspace(workspace, context, pages_);
    // The three pages go in by enumerator order; another order would show the wrong page for a
    // button.
    pages_->addWidget(keywords_);
    pages_->addWidget(asoslots::makeCompetitorsPage(context, pages_));
    pages_->addWidget(asoslots::makeReviewsPage(context, pages_));
    layout->addWidget(pages_, 1);

    // Matches the initial selected_ and the stack, which shows its first page by default, so no
    // call of selectSubTab() is needed.
    buttons_[0]->setChecked(true);
}

QWidget* ASOTab::page(SubTab tab) const {
    return pages_->widget(static_cast<int>(tab));
}

// Also serves callers in code, for whom no click has checked the button. Choosing the current tab
// again changes nothing.
void ASOTab::selectSubTab(SubTab tab) {
    selected_ = tab;
    subTabButton(tab)->setChecked(true);
    pages_->setCurrentIndex(static_cast<int>(tab));
}

}  // namespace vantrel::app
