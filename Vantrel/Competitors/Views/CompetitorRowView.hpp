// Vantrel/Competitors/Views/CompetitorRowView.hpp
//
// One tracked competitor in the tab's list: name, storefront chip and id over its subtitle (or the
// scrape note), the rating, the competitor's last store update, our last capture, and the buttons to
// open it in the App Store and to stop tracking it. A click anywhere else selects it. showTimes reads
// the two dates anew against another moment, in place.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QWidget>

#include "Vantrel/Competitors/CompetitorRules.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

class QPushButton;

namespace vantrel::app {

class TokenLabel;

class CompetitorRowView : public QWidget {
    Q_OBJECT
public:
    CompetitorRowView(const CompetitorEntry& entry, TimePoint now, bool isSelected,
                      QWidget* parent = nullptr);

    // The Updated column and our last capture as of `now`.
    void showTimes(TimePoint now);

    QPushButton* openButton() const { return open_; }
    QPushButton* deleteButton() const { return delete_; }

signals:
    void selected();
    void openRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* valueColumn(const QString& label, const std::string& value, DesignTokens::ColorRole role,
                         int width);

    std::optional<CompetitorSnapshot> latest_;
    bool isSelected_;
    TokenLabel* updated_;
    TokenLabel* capture_;
    QPushButton* open_;
    QPushButton* delete_;
};

}  // namespace vantrel::app
