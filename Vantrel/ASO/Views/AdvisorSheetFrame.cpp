/*
 * Lays out header, page stack and footer straight onto the caller's dialog and keeps pointers to
 * the parts that the sheet fills or changes later. The constructor builds all four pages up front,
 * so show() merely switches between them and content placed in readyLayout() survives a change of
 * phase.
 */
#include "Vantrel/ASO/Views/AdvisorSheetFrame.hpp"

#include <QDialog>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Vantrel/ASO/Views/ListingViewParts.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/ScrollingPage.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

using DesignTokens::Palette;

AdvisorSheetFrame::AdvisorSheetFrame(QDialog& sheet, const Texts& texts) {
    layout_ = new QVBoxLayout(&sheet);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    // Created before the header row because it is handed to it. close_ starts null and is filled
    // in by that call, as failureText_ and retry_ are by failurePage() below.
    subtitle_ = plainLabel(QString(), designFont(11), &Palette::textDim, &sheet);
    layout_->addWidget(sheetHeaderRow(texts.symbol, texts.title, subtitle_, close_, &sheet));
    layout_->addWidget(hairline(&sheet));

    pages_ = new QStackedWidget(&sheet);
    preparingPage_ = progressPage(texts.preparing, pages_);
    askingPage_ = progressPage(texts.asking, pages_);
    failedPage_ = failurePage(texts.failureTitle, failureText_, retry_, pages_);
    auto* content = new QWidget;
    readyLayout_ = new QVBoxLayout(content);
    readyLayout_->setContentsMargins(0, 0, 0, 0);
    readyPage_ = scrollingPage(content, pages_);
    // A stacked widget shows the first page added, so the frame starts on the preparing page
    // without a call to show().
    for (auto* page : {preparingPage_, askingPage_, failedPage_, readyPage_})
        pages_->addWidget(page);
    layout_->addWidget(pages_, 1);
    footerLine_ = hairline(&sheet);
    layout_->addWidget(footerLine_);

    auto* footer = new QWidget(&sheet);
    footerRow_ = new QHBoxLayout(footer);
    footerRow_->setContentsMargins(16, 16, 16, 16);
    footerRow_->setSpacing(8);
    footerText_ = new TokenLabel(QString(), designFont(calloutPoints), &Palette::textDim, footer);
    footerText_->setObjectName(QStringLiteral("footerText"));
    footerRow_->addWidget(footerText_);
    footerRow_->addStretch(1);
    layout_->addWidget(footer);
}

void AdvisorSheetFrame::addAboveFooter(QWidget* widget) {
    // The position is looked up at each call, so widgets added one after another stand in call
    // order, the latest directly above the line.
    layout_->insertWidget(layout_->indexOf(footerLine_), widget);
}

void AdvisorSheetFrame::show(Page page, const QString& failureMessage) {
    switch (page) {
        case Page::preparing:
            pages_->setCurrentWidget(preparingPage_);
            break;
        case Page::asking:
            pages_->setCurrentWidget(askingPage_);
            break;
        case Page::failed:
            // The message is used for this page alone; with the other pages the argument is
            // ignored.
            failureText_->setText(failureMessage);
            pages_->setCurrentWidget(failedPage_);
            break;
        case Page::ready:
            pages_->setCurrentWidget(readyPage_);
            break;
    }
}

}  // namespace vantrel::app
