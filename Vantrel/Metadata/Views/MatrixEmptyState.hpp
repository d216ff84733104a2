// Vantrel/Metadata/Views/MatrixEmptyState.hpp
//
// The matrix's face while the snapshot has no locales and no pull runs: the globe, "No locales yet",
// why (the owner's reason, else the invitation to pull) and the "Pull metadata" button. A reason does
// not disable the button: the pull reports its own outcome. Without a pull action it is disabled.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QWidget>

class QPushButton;

namespace vantrel::app {

class TokenLabel;

class MatrixEmptyState : public QWidget {
    Q_OBJECT
public:
    explicit MatrixEmptyState(QWidget* parent = nullptr);

    void setReason(const std::optional<QString>& reason);
    void setPullAvailable(bool available);
    QString description() const;
    QPushButton* pullButton() const { return pull_; }

signals:
    void pullRequested();

private:
    TokenLabel* description_;
    QPushButton* pull_;
};

}  // namespace vantrel::app
