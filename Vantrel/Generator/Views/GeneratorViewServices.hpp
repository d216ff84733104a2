// Vantrel/Generator/Views/GeneratorViewServices.hpp
//
// The desktop seams the generator's widgets use: the file dialogs (images, folders, the export's save
// dialog), the file manager (Reveal), the question before closing, the illustration library and the
// pool its thumbnails decode on.
//
// Thread-safety: GUI thread only.
#pragma once

#include "Vantrel/Foundation/Alerts.hpp"
#include "Vantrel/Foundation/DesktopServices.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Generator/Illustrations/IllustrationLibrary.hpp"

namespace vantrel::app {

struct GeneratorViewServices {
    FilePicker* picker = nullptr;
    DesktopServices* desktop = nullptr;
    Alerts* alerts = nullptr;
    IllustrationLibrary* library = nullptr;
    TaskPool& pool;  // where the library's thumbnails decode
};

}  // namespace vantrel::app
