// Vantrel/Generator/GeneratorServices.hpp
//
// What one opening of the generator works with: the data store (the apps and the translation cache),
// the seam that draws designs as PNG, the maker of the AI client a render uses, the pool the slides'
// runners use (Export All draws over a pool of its own, no more drawings at once than the memory
// available holds), the program's resources (the templates' pictures),
// and the app's metadata folders as the app's metadata controller resolved them: the root (where the
// generated screenshots go) and the tree of the selected context (whose locale folders are the render's
// targets; the root when none).
//
// Thread-safety: values; the store and the rasterizer may be used from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "Core/AI/ClaudeClientProtocol.hpp"
#include "Core/Stores/CoreStore.hpp"
#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/RunningWork.hpp"
#include "Vantrel/Foundation/StoreChanges.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Generator/CanvasRasterizer.hpp"

namespace vantrel::app {

struct GeneratorServices {
    using ClaudeFactory = std::function<std::shared_ptr<const ClaudeClientProtocol>()>;

    std::shared_ptr<CoreStore> store{};
    std::shared_ptr<CanvasRasterizer> rasterizer{};
    ClaudeFactory claude{};  // empty: ClaudeClient::kestrio()
    TaskPool& pool;
    std::optional<std::filesystem::path> resources{};  // none: the program's resources folder
    int exportThreads = 0;                             // Export All's threads; 0: QThread::idealThreadCount()
    // The memory available to Export All's drawings; empty: ExportConcurrency::availableMemory().
    std::function<std::optional<std::uint64_t>()> availableMemory{};
    StoreChanges* changes = nullptr;  // where written screenshots are announced
    // Asks before an export replaces a PNG the slide did not write; none: such an export is refused.
    Alerts* alerts = nullptr;
    RunningWork* runningWork = nullptr;  // where a render says how far it got; none: nowhere
};

struct GeneratorFolders {
    std::optional<std::filesystem::path> root;
    std::optional<std::filesystem::path> localesTree;
};

}  // namespace vantrel::app
