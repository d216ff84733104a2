/*
 * Keeps the runs under way in a map by token and words them for the user. A run is entered with
 * begin, replaced whole by update and dropped by end. The question and the lines are built from
 * what the map holds at that moment, so the lines must be taken while the runs are still entered.
 * The note in the settings is separate from the map and carries the lines over to the next
 * process.
 */
#include "Vantrel/Foundation/RunningWork.hpp"

#include <QStringList>

#include "Core/Foundation/Text.hpp"
#include "Vantrel/Foundation/AppSettings.hpp"

namespace vantrel::app {

namespace {

const QString cutShortKey = QStringLiteral("cutShortRuns");

}  // namespace

RunningWork::Token RunningWork::begin(Run run) {
    const Token token = next_++;
    runs_.emplace(token, std::move(run));
    return token;
}

void RunningWork::update(Token token, Run run) {
    if (const auto found = runs_.find(token); found != runs_.end())
        found->second = std::move(run);
}

void RunningWork::end(Token token) {
    runs_.erase(token);
}

std::optional<std::string> RunningWork::quitQuestion() const {
    if (runs_.empty())
        return std::nullopt;
    // Tokens only grow, so the map's first entry is the oldest run not yet ended.
    const Run& run = runs_.begin()->second;
    std::string question = "A " + run.what + " is running";
    if (run.total > 0)
        question += ": " + std::to_string(run.done) + " of " + std::to_string(run.total) + " done";
    // With three runs, the first at 12 of 36: "A translation is running: 12 of 36 done (and 2
    // more). Quit anyway?"
    if (runs_.size() > 1)
        question += " (and " + std::to_string(runs_.size() - 1) + " more)";
    return question + ". Quit anyway?";
}

std::vector<std::string> RunningWork::cutShortLines() const {
    std::vector<std::string> lines;
    for (const auto& [token, run] : runs_) {
        std::string line = "The " + run.what + " of " + run.subject + " stopped";
        // A total of 0 leaves the count out: "The render of Quill Journal stopped."
        if (run.total > 0)
            line += " at " + std::to_string(run.done) + " of " + std::to_string(run.total);
        line += ".";
        if (!run.finished.empty())
            line += " Done: " + text::joined(run.finished, ", ") + ".";
        if (!run.left.empty())
            line += " Not done: " + text::joined(run.left, ", ") + ".";
        lines.push_back(std::move(line));
    }
    return lines;
}

void RunningWork::keepCutShort(AppSettings& settings, const std::vector<std::string>& lines) {
    if (lines.empty())
        return;
    // Adds to a note nobody has taken yet instead of replacing it.
    QStringList kept = settings.stringListValue(cutShortKey).value_or(QStringList());
    for (const auto& line : lines)
        kept.append(QString::fromStdString(line));
    settings.setValue(cutShortKey, kept);
}

std::vector<std::string> RunningWork::takeCutShort(AppSettings& settings) {
    const auto kept = settings.stringListValue(cutShortKey);
    if (!kept)
        return {};
    settings.remove(cutShortKey);
    std::vector<std::string> lines;
    for (const auto& line : *kept)
        lines.push_back(line.toStdString());
    return lines;
}

}  // namespace vantrel::app
