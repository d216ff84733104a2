// Vantrel/Generator/ExportConcurrency.hpp
//
// How many designs Export All draws at once: the threads it was given, but never more than half the
// memory the process has left holds (ExportMemory shares that half among the exports running at once). The
// export holds every picture its designs show, decoded once and shared by the drawings (CanvasRasterizer's
// batch); what is left holds the drawings, one counted as four images of the kind's pixel size (the canvas,
// the copy a faded layer is drawn on, the shadow's masks and the PNG being encoded). Always at least one.
// Unknown memory leaves the threads as they are.
//
// Errors: none; memory that cannot be read is unknown. Thread-safety: free functions.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "Vantrel/Generator/Document/CanvasKind.hpp"
#include "Vantrel/Generator/Document/CanvasState.hpp"

namespace vantrel::app::ExportConcurrency {

std::uint64_t bytesPerDrawing(CanvasKind kind);
// The picture files the designs draw: a background image and those of the layers shown, each once.
std::set<std::filesystem::path> pictureFiles(const std::vector<CanvasState>& designs);
int drawingsAtOnce(CanvasKind kind, int threads, std::optional<std::uint64_t> availableBytes,
                   std::uint64_t pictureBytes = 0);
// What the process may still take: the smaller of the system's available memory and what the
// process's address-space limit leaves of it (`limit` none: unlimited); none when neither is known.
std::optional<std::uint64_t> memoryLeft(std::optional<std::uint64_t> systemAvailable,
                                        std::optional<std::uint64_t> addressSpaceLimit,
                                        std::uint64_t addressSpaceUsed);
// memoryLeft() of MemAvailable (/proc/meminfo), RLIMIT_AS and VmSize (/proc/self/status), in bytes.
std::optional<std::uint64_t> availableMemory();

}  // namespace vantrel::app::ExportConcurrency
