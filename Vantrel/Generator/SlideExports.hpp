// Vantrel/Generator/SlideExports.hpp
//
// The exports of one slide: "Export PNG…" (the active canvas, to a file the user chooses), "Add to
// screenshots" (the active canvas, as the edited locale's PNG in the app's generated screenshots) and
// "Export All" (the source and every variant, there; a variant still holding text a render could not
// translate is left out, and the outcome names it). Each snapshots its canvases and draws, encodes and
// writes on the exports' runner; Export All draws on threads of Qt's global pool, as many drawings at
// once as ExportConcurrency allows and the process's one ExportMemory budget holds (a drawing that
// cannot get its memory fails its PNG with the reason), and reports on the slide's multi-locale line,
// where the user may cancel it: it then ends once the images under way have been written, keeping the
// PNGs it wrote, and never waits for a drawing that had not begun. PNGs
// are written whole and the folders flushed once per action (GeneratedScreenshots).
//
// One export at a time, and none while the render into every locale runs; a refused export does
// nothing. Before "Add to screenshots" or Export All replaces a PNG this slide did not write (another
// slide's, or an earlier opening's), the user is asked (services' alerts); declined, or with no one to
// ask, nothing is written and the outcome says so. Outcomes are reported in exportMessage (the single-file
// exports) and the multi-locale status (Export All); nothing is thrown to the views. Written screenshots are
// announced as StoreChanges::generatedScreenshotsChanged of the slide's app. Destroying the exports stops the
// running one and waits for the image under way: a stopped export keeps only whole files.
//
// Thread-safety: GUI thread only.
#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QObject>

#include "Vantrel/Foundation/BackgroundOperation.hpp"
#include "Vantrel/Foundation/FilePicker.hpp"
#include "Vantrel/Foundation/TaskPool.hpp"
#include "Vantrel/Generator/GeneratorServices.hpp"
#include "Vantrel/Generator/MultiLocaleRun.hpp"
#include "Vantrel/Generator/SlideEditing.hpp"

namespace vantrel::app {

class SlideExports : public QObject {
    Q_OBJECT
public:
    SlideExports(SlideEditing& slide, MultiLocaleRun& run, GeneratorServices services,
                 GeneratorFolders folders, TaskPool& pool);

    const std::optional<std::filesystem::path>& initialSaveDirectory() const { return folders_.root; }
    const std::optional<std::string>& exportMessage() const { return exportMessage_; }
    void setExportMessage(std::optional<std::string> message);
    const std::optional<std::filesystem::path>& lastExportURL() const { return lastExportURL_; }
    void setLastExportURL(std::optional<std::filesystem::path> url);
    bool isExporting() const { return isExporting_; }

    void exportPNG(FilePicker& picker);
    void addToScreenshots();
    void exportAllLocales();

signals:
    void exportMessageChanged();
    void lastExportURLChanged();
    void isExportingChanged();

private:
    bool isBusy() const;
    void setIsExporting(bool exporting);
    void postScreenshotsChanged();
    void finishExport(std::optional<std::string> message, std::optional<std::filesystem::path> written);
    // True when the targets are this slide's to write, or the user lets it replace those that are not.
    bool mayReplace(const std::vector<std::filesystem::path>& targets, const std::string& shownFolder);

    SlideEditing& slide_;
    MultiLocaleRun& run_;
    GeneratorServices services_;
    GeneratorFolders folders_;
    std::optional<std::string> exportMessage_;
    std::optional<std::filesystem::path> lastExportURL_;
    bool isExporting_ = false;
    std::set<std::filesystem::path> written_;  // the generated screenshots this slide wrote
    BackgroundOperation runner_;
};

}  // namespace vantrel::app
