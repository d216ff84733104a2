// Vantrel/Generator/ExportConcurrency.hpp
//
// How many designs Export All draws at once: the threads it was given, but never more drawings than
// half the memory the system has available holds, one drawing counted as four images of the kind's
// pixel size (the canvas, the copy a faded layer is drawn on, the shadow's masks and the PNG being
// encoded); always at least one. Unknown memory leaves the threads as they are.
//
// Errors: none; memory that cannot be read is unknown. Thread-safety: free functions.
#pragma once

#include <cstdint>
#include <optional>

#include "Vantrel/Generator/Document/CanvasKind.hpp"

namespace vantrel::app::ExportConcurrency {

std::uint64_t bytesPerDrawing(CanvasKind kind);
int drawingsAtOnce(CanvasKind kind, int threads, std::optional<std::uint64_t> availableBytes);
// MemAvailable of /proc/meminfo, in bytes.
std::optional<std::uint64_t> availableMemory();

}  // namespace vantrel::app::ExportConcurrency
