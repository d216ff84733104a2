// Vantrel/AppDetail/Views/AppPrimaryActions.hpp
//
// The action group at the end of the app header, on every tab: Pull, Push, Beta, Release and the "+"
// menu with "Bump version…". Each control's enablement, label and tooltip come from the view model;
// a press goes to it. Text labels keep their full width. Pull, Push and Release are the coach-mark
// tour's targets of its pull, push and ship steps.
//
// Thread-safety: GUI thread only.
#pragma once

#include <QWidget>

class QAction;
class QPushButton;

namespace vantrel::app {

class AppDetailViewModel;

class AppPrimaryActions : public QWidget {
    Q_OBJECT
public:
    explicit AppPrimaryActions(AppDetailViewModel& model, QWidget* parent = nullptr);
    void refresh();

    QPushButton* pull() const { return pull_; }
    QPushButton* push() const { return push_; }
    QPushButton* beta() const { return beta_; }
    QPushButton* release() const { return release_; }
    QPushButton* more() const { return more_; }
    QAction* bump() const { return bump_; }

private:
    AppDetailViewModel& model_;
    QPushButton* pull_;
    QPushButton* push_;
    QPushButton* beta_;
    QPushButton* release_;
    QPushButton* more_;
    QAction* bump_;
};

}  // namespace vantrel::app
