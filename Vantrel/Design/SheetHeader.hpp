// Vantrel/Design/SheetHeader.hpp
//
// The header row of a sheet: an icon tile with a symbol, the title and, when given and not empty, a
// one-line context under it that loses characters in its middle when space is short; then free space
// and the optional trailing content. A hairline in the border colour lines its bottom edge.
//
// Setters change a shown header in place: each repaints it and changes its size hint.
//
// contextLine builds the context text of a sheet about one platform version of an app. It takes the
// parts of the platform context it shows as plain values, so the design system needs no store types.
//
// Thread-safety: the widget on the main thread only; contextLine and platformDisplayName are pure.
#pragma once

#include <optional>

#include <QString>
#include <QWidget>

namespace vantrel::app {

class TokenLabel;

// What the context line shows of a platform context (one App Store version on one platform).
struct SheetPlatformContext {
    QString platform;  // the platform's raw value: "IOS", "MAC_OS", "TV_OS" or "VISION_OS"
    QString versionString;
    bool isLive = false;  // the state class: live, or else editable
    std::optional<QString> friendlyStateLabel;
};

// "iOS", "macOS", "tvOS" or "visionOS"; any other raw value unchanged.
QString platformDisplayName(const QString& rawValue);

class SheetHeader : public QWidget {
    Q_OBJECT
public:
    // The header takes ownership of `trailing`, which may be null.
    SheetHeader(const QString& systemImage, const QString& title, const std::optional<QString>& context,
                QWidget* trailing = nullptr, QWidget* parent = nullptr);

    // The app name, the platform, "v" and the version, and the state: its friendly label, else "Live"
    // or "Next version", joined with " · ".
    static QString contextLine(const QString& appName, const SheetPlatformContext& context);

    void setSystemImage(const QString& systemImage);
    void setTitle(const QString& title);
    // An absent or empty context hides the second line.
    void setContext(const std::optional<QString>& context);

    TokenLabel* titleLabel() const { return title_; }
    // Hidden while the header has no context line.
    TokenLabel* contextLabel() const { return context_; }
    QWidget* iconTile() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    class IconTile;

    IconTile* tile_;
    TokenLabel* title_;
    TokenLabel* context_;
};

}  // namespace vantrel::app
