// tests/Vantrel/MinuteChecks.hpp
//
// Whether a screen's relative times stay true while it is shown: made and never shown it schedules
// nothing; shown, its labels read as of now; a minute later (the clock and the scheduler moved on
// together) the same labels, updated in place, read the new time; hidden, nothing is scheduled any
// more. For the view tests of every screen that says how long ago something was.
#pragma once

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>

#include "Vantrel/Foundation/MinuteTicker.hpp"
#include "tests/support/ManualScheduler.hpp"

namespace vantrel::app::testing {

struct ShownMinute {
    QWidget& screen;
    vantrel::testing::ManualScheduler& scheduler;
    std::function<void(std::chrono::minutes)> moveClock;
    std::function<QList<const QLabel*>()> labels;  // those that say how long ago, once shown
    std::function<void()> settle = {};             // what the screen does once shown (a load)
};

// The label of this name that is on screen (a rebuilt part's old labels may linger hidden until deleted).
inline const QLabel* shownLabel(const QWidget& screen, const QString& name) {
    for (const auto* label : screen.findChildren<QLabel*>(name))
        if (label->isVisible())
            return label;
    return nullptr;
}

inline QStringList textsOf(const QList<QPointer<const QLabel>>& labels) {
    QStringList texts;
    for (const auto& label : labels)
        texts << (label ? label->text() : QStringLiteral("<deleted>"));
    return texts;
}

inline void expectReadAnewEachMinuteWhileShown(const ShownMinute& check, const QStringList& whenShown,
                                               const QStringList& aMinuteLater) {
    EXPECT_EQ(check.scheduler.pendingCount(), 0u) << "scheduled before it was shown";
    check.screen.show();
    if (check.settle)
        check.settle();
    QList<QPointer<const QLabel>> shown;
    for (const auto* label : check.labels())
        shown << label;
    EXPECT_EQ(textsOf(shown), whenShown);
    check.moveClock(std::chrono::minutes(1));
    check.scheduler.advance(MinuteTicker::intervalMilliseconds);
    EXPECT_EQ(textsOf(shown), aMinuteLater);
    check.screen.hide();
    EXPECT_EQ(check.scheduler.pendingCount(), 0u) << "scheduled while hidden";
}

}  // namespace vantrel::app::testing
