/*
 * Builds the parts of one slide and hands the later ones the earlier ones.
 */
#include "Vantrel/Generator/GeneratorViewModel.hpp"

#include <utility>

namespace vantrel::app {
// Members are built in declaration order, so exports_ exists before render_ receives it. folders
// is moved only at its last use.
GeneratorViewModel::GeneratorViewModel(const std::optional<ManagedApp>& app, GeneratorServices services,
                                       GeneratorFolders folders, CanvasKind kind, QObject* parent)
    : QObject(parent),
      id_(QUuid::createUuid()),
      editing_(app, services, kind),
      exports_(editing_, multiLocaleRun_, services, folders, services.pool),
      render_(editing_, exports_, multiLocaleRun_, services, std::move(folders), services.pool) {}

bool GeneratorViewModel::isBusy() const {
    return exports_.isExporting() || render_.isRunning();
}

}  // namespace vantrel::app
