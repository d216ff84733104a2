// Vantrel/Home/Views/WorkspaceHomeView.hpp
//
// The workspace home page: a header with the number of apps and one counter per bucket, a grid of
// cards for the apps that need the user or are with Apple (attention first; max(1, ⌊(w+12)/292⌋)
// columns), then the "Live on the App Store" and "Not pulled yet" lists of rows. Every card, card
// button and row opens its app. It redraws from the live apps query and the index's summaries.
//
// Thread-safety: GUI thread only.
#pragma once

#include <functional>

#include <QScrollArea>

#include "Home/WorkspaceIndex.hpp"
#include "Shell/AppsQuery.hpp"

class QGridLayout;
class QVBoxLayout;

namespace vantrel::app {

class AppIconCache;

class WorkspaceHomeView : public QScrollArea {
    Q_OBJECT
public:
    WorkspaceHomeView(AppsQuery& apps, WorkspaceIndex& index, AppIconCache& icons,
                      std::function<void(const ManagedApp&)> onOpen, QWidget* parent = nullptr);

    static int gridColumns(int width) { return std::max(1, (width + 12) / 292); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();

    AppsQuery& apps_;
    WorkspaceIndex& index_;
    AppIconCache& icons_;
    std::function<void(const ManagedApp&)> onOpen_;
    int columns_ = 0;
};

}  // namespace vantrel::app
