// Vantrel/Generator/CanvasHashing.hpp
//
// Hashes of the generator's values, consistent with their equality: every field in declaration order
// folded into one seed, numbers as they compare (0 and -0 hash alike), an absent URL unlike any present
// one. A design, a layer, a spec, a template, a theme or an illustration can so key an unordered
// container; the two case lists (a background, a layer's content) hash through std::variant.
//
// Thread-safety: pure functions.
#pragma once

#include <cstddef>
#include <functional>

#include "Vantrel/Generator/Document/CanvasBackground.hpp"
#include "Vantrel/Generator/Document/CanvasLayer.hpp"
#include "Vantrel/Generator/Document/CanvasState.hpp"
#include "Vantrel/Generator/Document/DeviceFrameSpec.hpp"
#include "Vantrel/Generator/Document/ImageSpec.hpp"
#include "Vantrel/Generator/Document/ScreenshotTemplate.hpp"
#include "Vantrel/Generator/Document/ScreenshotTheme.hpp"
#include "Vantrel/Generator/Document/TextSpec.hpp"
#include "Vantrel/Generator/Illustrations/IllustrationAsset.hpp"

template <>
struct std::hash<vantrel::app::TextSpec> {
    std::size_t operator()(const vantrel::app::TextSpec& spec) const noexcept;
};
template <>
struct std::hash<vantrel::app::ImageSpec> {
    std::size_t operator()(const vantrel::app::ImageSpec& spec) const noexcept;
};
template <>
struct std::hash<vantrel::app::PhoneFrameSpec> {
    std::size_t operator()(const vantrel::app::PhoneFrameSpec& spec) const noexcept;
};
template <>
struct std::hash<vantrel::app::IPadFrameSpec> {
    std::size_t operator()(const vantrel::app::IPadFrameSpec& spec) const noexcept;
};
template <>
struct std::hash<vantrel::app::SolidBackground> {
    std::size_t operator()(const vantrel::app::SolidBackground& background) const noexcept;
};
template <>
struct std::hash<vantrel::app::GradientBackground> {
    std::size_t operator()(const vantrel::app::GradientBackground& background) const noexcept;
};
template <>
struct std::hash<vantrel::app::ImageBackground> {
    std::size_t operator()(const vantrel::app::ImageBackground& background) const noexcept;
};
template <>
struct std::hash<vantrel::app::CanvasLayer> {
    std::size_t operator()(const vantrel::app::CanvasLayer& layer) const noexcept;
};
template <>
struct std::hash<vantrel::app::CanvasState> {
    std::size_t operator()(const vantrel::app::CanvasState& state) const noexcept;
};
template <>
struct std::hash<vantrel::app::ScreenshotTemplate> {
    std::size_t operator()(const vantrel::app::ScreenshotTemplate& screenshotTemplate) const noexcept;
};
template <>
struct std::hash<vantrel::app::ScreenshotTheme> {
    std::size_t operator()(const vantrel::app::ScreenshotTheme& theme) const noexcept;
};
template <>
struct std::hash<vantrel::app::IllustrationAsset> {
    std::size_t operator()(const vantrel::app::IllustrationAsset& asset) const noexcept;
};
