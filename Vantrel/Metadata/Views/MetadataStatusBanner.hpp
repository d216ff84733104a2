// Vantrel/Metadata/Views/MetadataStatusBanner.hpp
//
// The strip over the metadata matrix that shows what the metadata controller is doing or last did: a
// spinner or symbol, a progress bar (at most 220 px) and the progress text elided in its middle while
// busy; the finished or failed message wrapped (inside a word longer than the line too, so no message
// widens the page), the failure selectable and copied whole to the
// clipboard by its button. Idle: hidden, taking no height. A dismissible banner also offers a close
// button on finished and failed rows, which asks for dismissRequested(). The tint is the scheme's `info`
// while busy, `success` when completed, `warning` for a notice and `danger` when failed.
//
// Thread-safety: GUI thread only.
#pragma once

#include <optional>

#include <QWidget>

#include "Vantrel/Metadata/StatusBannerContent.hpp"

class QLabel;
class QProgressBar;

namespace vantrel::app {

class Spinner;
class SymbolButton;
class SymbolView;
class TokenLabel;

class MetadataStatusBanner : public QWidget {
    Q_OBJECT
public:
    explicit MetadataStatusBanner(QWidget* parent = nullptr);

    // None hides the banner.
    void setContent(const std::optional<StatusBannerContent>& content);
    const std::optional<StatusBannerContent>& content() const { return content_; }

    Spinner* spinner() const { return spinner_; }
    SymbolView* symbol() const { return symbol_; }
    QProgressBar* progressBar() const { return bar_; }
    TokenLabel* progressLabel() const { return progress_; }
    TokenLabel* messageLabel() const { return message_; }
    SymbolButton* copyButton() const { return copy_; }
    SymbolButton* dismissButton() const { return dismiss_; }
    void setDismissible(bool dismissible);

    void copyMessage() const;

signals:
    void dismissRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyColors();

    std::optional<StatusBannerContent> content_;
    Spinner* spinner_;
    SymbolView* symbol_;
    QProgressBar* bar_;
    TokenLabel* progress_;
    TokenLabel* message_;
    SymbolButton* copy_;
    SymbolButton* dismiss_;
    bool dismissible_ = false;
};

}  // namespace vantrel::app
