/*
 * Folds the fields of a design value into a running seed, which becomes that value's hash. The
 * add() overloads of Seed turn a field into hashes and return the seed, so calls chain until
 * value() ends them. The operators nest: hashing a CanvasState reaches std::hash<CanvasLayer> for
 * its layers, and through it the hashes of their content. Equality limits what may be added here:
 * a field left out only costs collisions, while one that equality ignores would make equal values
 * hash differently.
 */
#include "Vantrel/Generator/CanvasHashing.hpp"

#include <QHash>

namespace {

using namespace vantrel::app;

class Seed {
public:
    // Takes whatever has a std::hash and no overload of its own below, such as strings, bools,
    // enumerations, variants and the specs.
    template <class Value>
    Seed& add(const Value& value) {
        fold(std::hash<Value>{}(value));
        return *this;
    }
    // 0 and -0 compare equal, so they must hash alike.
    Seed& add(double value) {
        // A double lands here and not in the template, because a non-template overload wins when
        // both match equally well.
        fold(std::hash<double>{}(value == 0 ? 0.0 : value));
        return *this;
    }
    Seed& add(const std::filesystem::path& path) {
        // hash_value agrees with path equality, which compares element by element: "a/b" and
        // "a//b" are equal and hash alike.
        fold(std::filesystem::hash_value(path));
        return *this;
    }
    Seed& add(const std::optional<std::filesystem::path>& url) {
        // The flag goes in first, so an absent URL folds one value (false) and a present one folds
        // two (true, then the path). Even an empty path that is present folds differently from no
        // path.
        add(url.has_value());
        return url ? add(*url) : *this;
    }
    Seed& add(const QUuid& id) {
        fold(qHash(id));
        return *this;
    }
    std::size_t value() const { return seed_; }

private:
    // The shifted copies of the seed make the result depend on order, so swapping a gradient's two
    // colours normally changes its hash. The added constant lets a zero hash count as well: on a
    // seed of 0 it leaves the constant, not 0.
    void fold(std::size_t hash) { seed_ ^= hash + 0x9e3779b97f4a7c15ULL + (seed_ << 6) + (seed_ >> 2); }

    std::size_t seed_ = 0;
};

}  // namespace

std::size_t std::hash<TextSpec>::operator()(const TextSpec& spec) const noexcept {
    return Seed()
        .add(spec.content)
        .add(spec.fontFamily)
        .add(spec.fontSize)
        .add(spec.fontWeight)
        .add(spec.foregroundHex)
        .add(spec.alignment)
        .add(spec.lineSpacing)
        .add(spec.letterSpacing)
        .value();
}

std::size_t std::hash<ImageSpec>::operator()(const ImageSpec& spec) const noexcept {
    return Seed().add(spec.url).add(spec.contentMode).add(spec.cornerRadius).value();
}

std::size_t std::hash<PhoneFrameSpec>::operator()(const PhoneFrameSpec& spec) const noexcept {
    return Seed()
        .add(spec.screenshotURL)
        .add(spec.deviceColor)
        .add(spec.hasDynamicIsland)
        .add(spec.shadowOpacity)
        .value();
}

std::size_t std::hash<IPadFrameSpec>::operator()(const IPadFrameSpec& spec) const noexcept {
    return Seed()
        .add(spec.screenshotURL)
        .add(spec.deviceColor)
        .add(spec.hasFrontCamera)
        .add(spec.shadowOpacity)
        .value();
}

std::size_t std::hash<SolidBackground>::operator()(const SolidBackground& background) const noexcept {
    return Seed().add(background.hex).value();
}

std::size_t std::hash<GradientBackground>::operator()(const GradientBackground& background) const noexcept {
    return Seed().add(background.topHex).add(background.bottomHex).add(background.angleDegrees).value();
}

std::size_t std::hash<ImageBackground>::operator()(const ImageBackground& background) const noexcept {
    return Seed().add(background.url).value();
}

std::size_t std::hash<CanvasLayer>::operator()(const CanvasLayer& layer) const noexcept {
    return Seed()
        .add(layer.id)
        .add(layer.name)
        .add(layer.kind)
        .add(layer.x)
        .add(layer.y)
        .add(layer.width)
        .add(layer.height)
        .add(layer.rotation)
        .add(layer.opacity)
        .add(layer.visible)
        .add(layer.locked)
        .add(layer.aspectLocked)
        .value();
}

std::size_t std::hash<CanvasState>::operator()(const CanvasState& state) const noexcept {
    Seed seed;
    // The layer count goes in before the layers, so lists of different lengths already differ at
    // this step. The loop then follows painting order, which equality of the vector also respects.
    seed.add(state.kind).add(state.background).add(state.layers.size());
    for (const auto& layer : state.layers)
        seed.add(layer);
    return seed.value();
}

std::size_t std::hash<ScreenshotTemplate>::operator()(
    const ScreenshotTemplate& screenshotTemplate) const noexcept {
    return Seed()
        .add(screenshotTemplate.id)
        .add(screenshotTemplate.name)
        .add(screenshotTemplate.tagline)
        .value();
}

std::size_t std::hash<ScreenshotTheme>::operator()(const ScreenshotTheme& theme) const noexcept {
    return Seed()
        .add(theme.id)
        .add(theme.name)
        .add(theme.backgroundTopHex)
        .add(theme.backgroundBottomHex)
        .add(theme.primaryTextHex)
        .add(theme.secondaryTextHex)
        .add(theme.accentHex)
        .add(theme.phoneShadowOpacity)
        .value();
}

std::size_t std::hash<IllustrationAsset>::operator()(const IllustrationAsset& asset) const noexcept {
    return Seed()
        .add(asset.id)
        .add(asset.displayName)
        .add(asset.category)
        .add(asset.url)
        .add(asset.isBundled)
        .value();
}
