// Vantrel/Foundation/RunningWork.hpp
//
// The paid work of the process that quitting would cut short (a translation of an app's texts, a
// render of a slide into every locale): each run says what it is, for what, how far it got and which
// of its locales are done. Quitting asks first while one runs ("A translation is running: 12 of 36
// done. Quit anyway?"), and the runs a quit cut short are told at the next launch.
//
// Thread-safety: GUI thread only (the note's functions: AppSettings's rules).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::app {

class AppSettings;

class RunningWork {
public:
    struct Run {
        std::string what;     // "translation", "render"
        std::string subject;  // what it works on: "Quill Journal"
        int done = 0;         // items, of
        int total = 0;
        std::vector<std::string> finished;  // locales done, in their order
        std::vector<std::string> left;      // locales not done (begun or not)
        friend bool operator==(const Run&, const Run&) = default;
    };
    using Token = int;

    Token begin(Run run);
    // Unknown or ended tokens change nothing.
    void update(Token token, Run run);
    void end(Token token);

    bool isEmpty() const { return runs_.empty(); }
    // The question for the first run begun; absent while nothing runs.
    std::optional<std::string> quitQuestion() const;
    // What the next launch tells of the runs that are cut short now, one line each.
    std::vector<std::string> cutShortLines() const;

    // The note of runs cut short, kept in the settings for the next launch; taking it removes it.
    static void keepCutShort(AppSettings& settings, const std::vector<std::string>& lines);
    static std::vector<std::string> takeCutShort(AppSettings& settings);

    static constexpr const char* quitMessage =
        "Quitting stops it; what it has not done is not done. The next launch says which locales were "
        "done.";
    static constexpr const char* cutShortTitle = "Vantrel quit during a run";

private:
    std::map<Token, Run> runs_;
    Token next_ = 1;
};

}  // namespace vantrel::app
