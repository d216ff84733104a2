/*
 * Turns symbol names into pictures in a given colour and size. A name is looked up in symbolTable,
 * which gives an SVG resource; rendererFor loads it, renderSymbol rasterises and tints it, and
 * cachedSymbol keeps the result. paintSymbol draws from that cache straight onto a painter, while
 * symbolIcon wraps the same path in a QIcon engine for widgets that take icons. Both caches are
 * function-local statics without a lock, so calls that reach them have to come from one thread. An
 * unknown name leads to a transparent picture, not to an error.
 */
#include "Vantrel/Design/Symbols.hpp"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>

namespace vantrel::app {

namespace {

// Several names can share one icon: app.fill and appclip both give app-window. Lookups scan the
// rows in order and stop at the first match, so a name listed twice would only reach its first
// row.
struct SymbolEntry {
    std::string_view name;
    const char* icon;  // file name under :/symbols/, without ".svg"
};

// Sorted by name.
constexpr SymbolEntry symbolTable[] = {
    {"airplane.departure", "plane-takeoff"},
    {"app.badge", "app-window"},
    {"app.badge.fill", "app-window"},
    {"app.connected.to.app.below.fill", "app-window"},
    {"app.dashed", "square-dashed"},
    {"app.fill", "app-window"},
    {"appclip", "app-window"},
    {"apple.logo", "app-window"},
    {"appletv", "tv"},
    {"applewatch", "watch"},
    {"arrow.clockwise", "rotate-cw"},
    {"arrow.clockwise.circle", "refresh-cw"},
    {"arrow.clockwise.circle.fill", "refresh-cw"},
    {"arrow.down", "arrow-down"},
    {"arrow.down.app.fill", "square-arrow-down"},
    {"arrow.down.circle", "circle-arrow-down"},
    {"arrow.down.circle.dotted", "circle-arrow-down"},
    {"arrow.down.circle.fill", "circle-arrow-down"},
    {"arrow.down.right", "arrow-down-right"},
    {"arrow.down.to.line", "arrow-down-to-line"},
    {"arrow.left.circle", "circle-arrow-left"},
    {"arrow.left.circle.fill", "circle-arrow-left"},
    {"arrow.right", "arrow-right"},
    {"arrow.right.circle", "circle-arrow-right"},
    {"arrow.right.circle.fill", "circle-arrow-right"},
    {"arrow.triangle.2.circlepath", "refresh-ccw"},
    {"arrow.turn.down.right", "corner-down-right"},
    {"arrow.up", "arrow-up"},
    {"arrow.up.circle", "circle-arrow-up"},
    {"arrow.up.circle.fill", "circle-arrow-up"},
    {"arrow.up.right", "arrow-up-right"},
    {"arrow.up.right.square", "square-arrow-out-up-right"},
    {"arrow.up.to.line", "arrow-up-to-line"},
    {"arrow.uturn.backward", "undo-2"},
    {"arrowshape.turn.up.left", "reply"},
    {"arrowshape.turn.up.left.fill", "reply"},
    {"bell.badge", "bell-dot"},
    {"bolt.fill", "zap"},
    {"building.columns", "landmark"},
    {"calendar", "calendar"},
    {"character.cursor.ibeam", "text-cursor-input"},
    {"chart.bar", "chart-column"},
    {"chart.bar.fill", "chart-column"},
    {"chart.line.downtrend.xyaxis", "trending-down"},
    {"chart.line.uptrend.xyaxis", "chart-line"},
    {"checkmark", "check"},
    {"checkmark.circle", "circle-check"},
    {"checkmark.circle.fill", "circle-check"},
    {"checkmark.seal.fill", "badge-check"},
    {"checkmark.shield", "shield-check"},
    {"checkmark.square.fill", "square-check"},
    {"chevron.forward.2", "chevrons-right"},
    {"circle", "circle"},
    {"circle.dashed", "circle-dashed"},
    {"circle.dotted", "circle-dashed"},
    {"circle.fill", "circle"},
    {"circle.lefthalf.filled", "contrast"},
    {"clock.arrow.circlepath", "history"},
    {"clock.badge.checkmark", "clock-check"},
    {"clock.badge.questionmark", "clock-alert"},
    {"clock.fill", "clock"},
    {"cloud", "cloud"},
    {"creditcard", "credit-card"},
    {"creditcard.fill", "credit-card"},
    {"cursorarrow.click.2", "mouse-pointer-click"},
    {"desktopcomputer", "laptop"},
    {"doc.on.doc", "copy"},
    {"doc.plaintext", "file-text"},
    {"doc.text", "file-text"},
    {"dollarsign.circle", "circle-dollar-sign"},
    {"dollarsign.circle.fill", "circle-dollar-sign"},
    {"ellipsis.circle", "circle-ellipsis"},
    {"envelope", "mail"},
    {"exclamationmark", "circle-alert"},
    {"exclamationmark.arrow.circlepath", "refresh-cw-off"},
    {"exclamationmark.circle.fill", "circle-alert"},
    {"exclamationmark.triangle", "triangle-alert"},
    {"exclamationmark.triangle.fill", "triangle-alert"},
    {"eye", "eye"},
    {"eye.fill", "eye"},
    {"eye.slash", "eye-off"},
    {"flag", "flag"},
    {"folder", "folder"},
    {"folder.badge.plus", "folder-plus"},
    {"gear", "settings"},
    {"globe", "globe"},
    {"globe.americas", "earth"},
    {"globe.americas.fill", "earth"},
    {"globe.badge.chevron.backward", "globe-x"},
    {"globe.badge.plus", "globe-check"},
    {"globe.europe.africa.fill", "earth"},
    {"hand.tap", "pointer"},
    {"hourglass", "hourglass"},
    {"info.circle", "info"},
    {"info.circle.fill", "info"},
    {"internaldrive", "hard-drive"},
    {"ipad", "tablet"},
    {"iphone", "smartphone"},
    {"key", "key"},
    {"key.fill", "key-round"},
    {"key.horizontal.fill", "key-round"},
    {"lightbulb.fill", "lightbulb"},
    {"line.3.horizontal", "menu"},
    {"line.3.horizontal.decrease.circle.fill", "list-filter"},
    {"link.circle.fill", "link"},
    {"list.bullet.rectangle", "list"},
    {"lock.doc", "file-lock"},
    {"lock.fill", "lock"},
    {"lock.open", "lock-open"},
    {"macbook", "laptop"},
    {"macwindow", "app-window"},
    {"magnifyingglass", "search"},
    {"magnifyingglass.circle", "search"},
    {"magnifyingglass.circle.fill", "search"},
    {"megaphone", "send"},
    {"minus", "minus"},
    {"minus.circle.fill", "circle-minus"},
    {"moon.fill", "moon"},
    {"newspaper", "notepad-text"},
    {"note.text", "notepad-text"},
    {"number", "hash"},
    {"paintpalette", "palette"},
    {"paperplane", "send"},
    {"paperplane.fill", "send"},
    {"pause.circle", "circle-pause"},
    {"pencil", "pencil"},
    {"pencil.circle.fill", "pencil"},
    {"pencil.line", "pencil-line"},
    {"person.3.fill", "users"},
    {"person.crop.circle.badge.questionmark", "circle-user"},
    {"photo", "image"},
    {"photo.badge.plus", "image-plus"},
    {"photo.on.rectangle.angled", "images"},
    {"photo.stack", "images"},
    {"plus", "plus"},
    {"plus.circle", "circle-plus"},
    {"plus.circle.fill", "circle-plus"},
    {"plus.rectangle.on.rectangle", "copy-plus"},
    {"plus.square.on.square", "copy-plus"},
    {"point.3.connected.trianglepath.dotted", "waypoints"},
    {"questionmark.circle", "circle-help"},
    {"questionmark.circle.fill", "circle-help"},
    {"questionmark.diamond", "diamond"},
    {"rectangle.grid.2x2", "layout-grid"},
    {"rectangle.portrait.fill", "rectangle-vertical"},
    {"rectangle.split.2x1", "columns-2"},
    {"rectangle.stack", "layers"},
    {"seal.fill", "badge"},
    {"shippingbox", "package"},
    {"shippingbox.and.arrow.backward", "package-open"},
    {"shippingbox.fill", "package"},
    {"sparkles", "sparkles"},
    {"square.and.arrow.down.on.square", "download"},
    {"square.and.arrow.up", "share"},
    {"square.and.arrow.up.on.square", "upload"},
    {"square.grid.2x2", "layout-grid"},
    {"square.stack.3d.up", "layers-3"},
    {"star", "star"},
    {"star.bubble", "message-square-heart"},
    {"star.fill", "star"},
    {"stethoscope", "stethoscope"},
    {"sun.max.fill", "sun"},
    {"tag", "tag"},
    {"tag.circle", "tag"},
    {"tag.circle.fill", "tag"},
    {"tag.fill", "tag"},
    {"terminal", "terminal"},
    {"text.aligncenter", "text-align-center"},
    {"text.alignleft", "text-align-start"},
    {"text.alignright", "text-align-end"},
    {"text.badge.plus", "list-plus"},
    {"text.bubble", "message-square-text"},
    {"text.bubble.fill", "message-square-text"},
    {"text.quote", "quote"},
    {"textformat", "type"},
    {"trash", "trash-2"},
    {"trash.fill", "trash-2"},
    {"tray", "inbox"},
    {"tray.full", "inbox"},
    {"tray.full.fill", "inbox"},
    {"visionpro", "glasses"},
    {"wand.and.stars", "wand-sparkles"},
    {"wind", "wind"},
    {"wrench.and.screwdriver", "wrench"},
    {"wrench.and.screwdriver.fill", "wrench"},
    {"xmark", "x"},
    {"xmark.circle.fill", "circle-x"},
    {"xmark.octagon.fill", "octagon-x"},
};

// Parses the SVG of a symbol on first use and returns the same renderer afterwards. The cache owns
// it, so callers must not delete the pointer. Null means that the name is unknown or that its file
// could not be opened or parsed.
QSvgRenderer* rendererFor(std::string_view name) {
    // std::less<> lets find take the string_view as it is, without building a std::string for each
    // lookup.
    static std::map<std::string, std::unique_ptr<QSvgRenderer>, std::less<>> cache;
    if (auto found = cache.find(name); found != cache.end()) {
        return found->second.get();
    }
    std::unique_ptr<QSvgRenderer> renderer;
    if (const auto file = symbolFile(name)) {
        QFile source(*file);
        if (source.open(QIODevice::ReadOnly)) {
            // The icons stroke in the current colour, which an SVG renderer without a context may leave
            // unset; any opaque colour will do, as the caller's colour replaces it.
            QByteArray svg = source.readAll();
            svg.replace("currentColor", "#000000");
            renderer = std::make_unique<QSvgRenderer>(svg);
            // An invalid document becomes null too, so callers have one failure case to test.
            if (!renderer->isValid()) {
                renderer.reset();
            }
        }
    }
    // A null result is stored as well: a name that failed once is not looked up or read again.
    return cache.emplace(std::string(name), std::move(renderer)).first->second.get();
}

// One rasterised image per name, pixel size and colour.
const QImage& cachedSymbol(std::string_view name, QSize size, const QColor& color) {
    using Key = std::tuple<std::string, int, int, QRgb>;
    // Entries are not removed or changed, and a std::map does not move its elements, so the
    // returned reference stays valid while later images are added.
    static std::map<Key, QImage> cache;
    // The size is in pixels, so a 16-point symbol on screens of ratio 1 and 2 makes two entries,
    // 16 x 16 and 32 x 32. The rgba value includes alpha, so a translucent colour does not share
    // an image with its opaque form.
    Key key{std::string(name), size.width(), size.height(), color.rgba()};
    if (auto found = cache.find(key); found != cache.end()) {
        return found->second;
    }
    // renderSymbol reads `name`, not the key, so moving the key in the same call does it no harm.
    return cache.emplace(std::move(key), renderSymbol(name, size, color)).first->second;
}

// Keeps only the symbol's name and picks the colour from the application palette at each request,
// so an icon drawn after a palette change shows the new colour. On and off states look alike, as
// the state argument is ignored.
class SymbolIconEngine final : public QIconEngine {
public:
    explicit SymbolIconEngine(QByteArray name) : name_(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        paintSymbol(*painter, QRectF(rect), view(), colorFor(mode));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        // The image has size times scale pixels: 16 x 16 at scale 2 is 32 x 32. Setting the ratio
        // afterwards makes it measure 16 x 16 again when drawn.
        QPixmap pixmap =
            QPixmap::fromImage(cachedSymbol(view(), (QSizeF(size) * scale).toSize(), colorFor(mode)));
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }

    // QIcon calls this when a shared icon has to be detached, and the caller owns the copy.
    QIconEngine* clone() const override { return new SymbolIconEngine(name_); }
    QString key() const override { return QStringLiteral("vantrel-symbol"); }
    QString iconName() override { return QString::fromUtf8(name_); }
    bool isNull() override { return !symbolIconName(view()); }

private:
    std::string_view view() const { return {name_.constData(), static_cast<std::size_t>(name_.size())}; }

    static QColor colorFor(QIcon::Mode mode) {
        // Read from the application, as an icon engine is not told which widget it paints for.
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
            case QIcon::Disabled:
                return palette.color(QPalette::Disabled, QPalette::WindowText);
            case QIcon::Selected:
                return palette.color(QPalette::Active, QPalette::HighlightedText);
            case QIcon::Normal:
            case QIcon::Active:
                break;
        }
        return palette.color(QPalette::Active, QPalette::WindowText);
    }

    QByteArray name_;
};

}  // namespace

std::vector<std::string_view> knownSymbols() {
    std::vector<std::string_view> names;
    for (const auto& entry : symbolTable) {
        names.push_back(entry.name);
    }
    return names;
}

std::optional<QString> symbolIconName(std::string_view name) {
    for (const auto& entry : symbolTable) {
        if (entry.name == name) {
            return QString::fromLatin1(entry.icon);
        }
    }
    return std::nullopt;
}

// For example, trash.fill gives :/symbols/trash-2.svg. The path comes from the table alone,
// without a check that the resource exists.
std::optional<QString> symbolFile(std::string_view name) {
    const auto icon = symbolIconName(name);
    if (!icon) {
        return std::nullopt;
    }
    return QStringLiteral(":/symbols/") + *icon + QStringLiteral(".svg");
}

// Works in three steps: a transparent image, the icon fitted and centred in it, then the colour
// laid over the drawn parts. The result has `size` pixels, and it stays fully transparent when
// there is no renderer.
QImage renderSymbol(std::string_view name, QSize size, const QColor& color) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, and the tint below relies on alpha 0 wherever the icon
    // draws nothing.
    image.fill(Qt::transparent);
    QSvgRenderer* renderer = rendererFor(name);
    // An empty size gives a null image, on which a QPainter cannot begin.
    if (renderer == nullptr || size.isEmpty()) {
        return image;
    }
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // A square icon in 32 x 16 is scaled to 16 x 16 and starts at x = (32 - 16) / 2 = 8, so it is
    // centred and not stretched.
    const QSizeF drawn = QSizeF(renderer->defaultSize()).scaled(QSizeF(size), Qt::KeepAspectRatio);
    const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    renderer->render(&painter, target);
    // The icon's own colours give way to the caller's; its coverage stays.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // SourceIn multiplies the colour by the alpha already there: a pixel half covered by the icon
    // and a colour of alpha 0.5 end at 0.25, and empty pixels stay empty.
    painter.fillRect(image.rect(), color);
    return image;
}

void paintSymbol(QPainter& painter, const QRectF& box, std::string_view name, const QColor& color) {
    if (box.isEmpty()) {
        return;
    }
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    // A 15-point box at ratio 1.5 is 22.5 and rounds to 23 pixels. A box that rounds to 0 pixels
    // gives a null image, and nothing is drawn.
    const QSize pixels = (box.size() * ratio).toSize();
    // A copy, since the cached image serves later calls too; setting the ratio detaches the copy
    // and leaves the cached one as it was.
    QImage image = cachedSymbol(name, pixels, color);
    image.setDevicePixelRatio(ratio);
    // Whole pixels: a symbol placed between two pixel columns would blur.
    const QPointF corner(std::round(box.x() * ratio) / ratio, std::round(box.y() * ratio) / ratio);
    // With ratio 2, x = 10.3 is 20.6 pixels, rounds to 21 and becomes 10.5.
    painter.drawImage(corner, image);
}

// The QIcon takes ownership of the engine. Nothing is loaded or drawn until the icon is first
// painted or asked for a pixmap.
QIcon symbolIcon(const QString& name) {
    return QIcon(new SymbolIconEngine(name.toUtf8()));
}

}  // namespace vantrel::app
