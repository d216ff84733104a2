// tests/Vantrel/ParagraphChecks.hpp
//
// Whether a paragraph of a page is shown whole: as high as its width needs, within the page's width,
// and with no scroll area of the page scrolling sideways. For the view tests of empty states and
// error lines.
#pragma once

#include <gtest/gtest.h>

#include <QScrollArea>
#include <QScrollBar>

#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app::testing {

inline void expectShownWhole(const QWidget& page, const TokenLabel* label) {
    ASSERT_NE(label, nullptr);
    const std::string name = label->text().left(40).toStdString();
    EXPECT_TRUE(label->isVisible()) << name;
    EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
    EXPECT_GE(label->x(), 0) << name;
    EXPECT_LE(label->mapTo(&page, QPoint(label->width(), 0)).x(), page.width()) << name;
    for (const auto* scroll : page.findChildren<QScrollArea*>())
        EXPECT_FALSE(scroll->isVisible() && scroll->horizontalScrollBar()->isVisible()) << name;
}

}  // namespace vantrel::app::testing
