/*
 * Builds a row of icon tile, title over context line, stretching spacer and optional trailing
 * widget, and paints the line beneath. The constructor creates the tile and both labels once; the
 * setters then pass new values to them. The constructor itself uses setContext, so that hiding the
 * empty line is decided in one place. contextLine only builds a string: nothing here feeds it into
 * the header, so the caller passes it on.
 */
#include "Vantrel/Design/SheetHeader.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <QVBoxLayout>

#include "Vantrel/Design/DesignTokens.hpp"
#include "Vantrel/Design/Fonts.hpp"
#include "Vantrel/Design/SheetMetrics.hpp"
#include "Vantrel/Design/Symbols.hpp"
#include "Vantrel/Design/TokenLabel.hpp"

namespace vantrel::app {

namespace M = SheetMetrics::Header;

// The symbol on a quiet rounded square.
class SheetHeader::IconTile : public QWidget {
public:
    IconTile(const QString& symbol, QWidget* parent) : QWidget(parent), symbol_(symbol.toUtf8()) {
        setFixedSize(M::tileSide, M::tileSide);
    }

    void setSymbol(const QString& symbol) {
        if (symbol.toUtf8() != symbol_) {
            symbol_ = symbol.toUtf8();
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& palette = paletteFor(*this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath tile;
        tile.addRoundedRect(QRectF(rect()), M::tileCornerRadius, M::tileCornerRadius);
        painter.fillPath(tile, palette.chip.qcolor());
        // A symbol of a 15-point font fills about a 16-point box, the theme's own grid.
        const double side = M::symbolPoints + 1;
        // Centres the symbol: side is 15 + 1 = 16, so in the 30-wide tile the box starts at (30 -
        // 16) / 2 = 7.
        const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
        // The view does not own its bytes; they stay in symbol_ for the whole call.
        paintSymbol(painter, box, std::string_view(symbol_.constData(), symbol_.size()),
                    palette.textDim.qcolor());
    }

private:
    QByteArray symbol_;
};

// Compares the whole string, case included, so "ios" comes back as "ios".
QString platformDisplayName(const QString& rawValue) {
    if (rawValue == QLatin1String("IOS")) {
        return QStringLiteral("iOS");
    }
    if (rawValue == QLatin1String("MAC_OS")) {
        return QStringLiteral("macOS");
    }
    if (rawValue == QLatin1String("TV_OS")) {
        return QStringLiteral("tvOS");
    }
    if (rawValue == QLatin1String("VISION_OS")) {
        return QStringLiteral("visionOS");
    }
    return rawValue;
}

QString SheetHeader::contextLine(const QString& appName, const SheetPlatformContext& context) {
    // A friendly label wins over isLive. With app "Notes", platform "IOS", version "2.1", no label
    // and isLive true, the line is "Notes · iOS · v2.1 · Live".
    const QString state = context.friendlyStateLabel
                              ? *context.friendlyStateLabel
                              : (context.isLive ? QStringLiteral("Live") : QStringLiteral("Next version"));
    return QStringList{appName, platformDisplayName(context.platform),
                       QStringLiteral("v") + context.versionString, state}
        .join(QStringLiteral(" \u00B7 "));
}

SheetHeader::SheetHeader(const QString& systemImage, const QString& title,
                         const std::optional<QString>& context, QWidget* trailing, QWidget* parent)
    : QWidget(parent),
      tile_(new IconTile(systemImage, this)),
      title_(
          new TokenLabel(title, designFont(M::titlePoints, QFont::Bold), &DesignTokens::Palette::text, this)),
      context_(
          new TokenLabel(QString(), designFont(M::contextPoints), &DesignTokens::Palette::textDim, this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(M::horizontalPadding, M::verticalPadding, M::horizontalPadding,
                            M::verticalPadding);
    row->setSpacing(M::spacing);
    row->addWidget(tile_, 0, Qt::AlignVCenter);

    auto* text = new QVBoxLayout;
    text->setSpacing(M::textSpacing);
    text->setContentsMargins(0, 0, 0, 0);
    text->addWidget(title_);
    context_->setElideMode(Qt::ElideMiddle);
    text->addWidget(context_);
    // The label was created without text; this fills it or hides it. A hidden widget takes no room
    // in the layout, so the title is then centred alone.
    setContext(context);
    row->addLayout(text);
    // addLayout takes no alignment, and setAlignment finds only a layout already in the row, so it
    // comes second.
    row->setAlignment(text, Qt::AlignVCenter);
    // A box layout puts its spacing on one side of a spacer only; the other side is added here.
    row->addSpacerItem(
        new QSpacerItem(M::minimumGap + M::spacing, 0, QSizePolicy::MinimumExpanding, QSizePolicy::Minimum));
    if (trailing != nullptr) {
        row->addWidget(trailing, 0, Qt::AlignVCenter);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// Defined here because IconTile is complete only in this file, and turning it into a QWidget
// pointer needs the full type.
QWidget* SheetHeader::iconTile() const {
    return tile_;
}

void SheetHeader::setSystemImage(const QString& systemImage) {
    tile_->setSymbol(systemImage);
}

void SheetHeader::setTitle(const QString& title) {
    title_->setText(title);
}

void SheetHeader::setContext(const std::optional<QString>& context) {
    const bool shown = context && !context->isEmpty();
    // The text is cleared as well, so a hidden label keeps no old context.
    context_->setText(shown ? *context : QString());
    context_->setHidden(!shown);
}

void SheetHeader::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // At a height of 58 this fills from 57 to 58, the last row.
    painter.fillRect(QRectF(0, height() - SheetMetrics::hairline, width(), SheetMetrics::hairline),
                     paletteFor(*this).border.qcolor());
}

}  // namespace vantrel::app
