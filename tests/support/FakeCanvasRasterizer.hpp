// tests/support/FakeCanvasRasterizer.hpp
//
// A CanvasRasterizer that draws nothing: a design's "PNG" is a short text naming its kind and its
// text layers' contents, so tests can read back what was written. Designs whose first text layer
// reads `failingText` throw, as a failed drawing does. Image sizes come from the map the test fills
// (none for any other file), and a picture's decoded bytes from them. Counts every rendering and the
// threads that drew.
//
// Thread-safety: locked; the export calls it from several threads at once.
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "Vantrel/Generator/CanvasRasterizer.hpp"

namespace vantrel::testing {

class FakeCanvasRasterizer final : public app::CanvasRasterizer {
public:
    std::string renderPNG(const app::CanvasState& state) override {
        ++renders;
        {
            const std::lock_guard lock(lock_);
            drawingThreads_.insert(std::this_thread::get_id());
        }
        std::string bytes = "fake-png " + std::string(app::rawValue(state.kind));
        for (const auto& layer : state.layers) {
            if (const auto* spec = std::get_if<app::TextSpec>(&layer.kind)) {
                if (!failingText.empty() && spec->content == failingText)
                    throw std::runtime_error("The image could not be drawn.");
                bytes += "|" + spec->content;
            }
        }
        return bytes;
    }
    std::optional<QSize> imageSize(const std::filesystem::path& file) override {
        const std::lock_guard lock(lock_);
        const auto found = sizes.find(file);
        return found == sizes.end() ? std::nullopt : std::optional<QSize>(found->second);
    }

    std::uint64_t decodedBytes(const std::filesystem::path& file) override {
        const auto size = imageSize(file);
        return size ? 4ull * static_cast<std::uint64_t>(size->width()) *
                          static_cast<std::uint64_t>(size->height())
                    : 0;
    }

    std::size_t drawingThreads() {
        const std::lock_guard lock(lock_);
        return drawingThreads_.size();
    }

    std::map<std::filesystem::path, QSize> sizes;
    std::string failingText;
    std::atomic<int> renders{0};

private:
    std::mutex lock_;
    std::set<std::thread::id> drawingThreads_;
};

}  // namespace vantrel::testing
