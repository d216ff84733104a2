// Vantrel/Competitors/Views/CompetitorRowView.hpp
//
// One tracked competitor in the tab's list: name, storefront chip and id over its subtitle (or the
// scrape note), the rating, the competitor's last store update, our last capture, and the buttons to
// open it in the App Store and to stop tracking it. A click anywhere else selects it.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

#include "Vantrel/Competitors/CompetitorRules.hpp"
#include "Vantrel/Design/DesignTokens.hpp"

class QPushButton;

namespace vantrel::app {

class CompetitorRowView : public QWidget {
    Q_OBJECT
public:
    CompetitorRowView(const CompetitorEntry& entry, TimePoint now, bool isSelected,
                      QWidget* parent = nullptr);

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

    bool isSelected_;
    QPushButton* open_;
    QPushButton* delete_;
};

}  // namespace vantrel::app
