// Core/ASO/AdvisorError.hpp
//
// The error of the AI advisor's own checks on a reply: nothing was left after trimming it, or it held
// no JSON object that decodes into the document asked for. `raw` keeps the trimmed reply for callers
// and logs; the description shows only what was wrong.
//
// Thread-safety: immutable value.
#pragma once

#include <exception>
#include <string>

namespace vantrel {

class AdvisorError : public std::exception {
public:
    enum class Kind { malformedJSON, emptyResponse };

    static AdvisorError malformedJSON(std::string raw, std::string error);
    static AdvisorError emptyResponse();

    Kind kind() const noexcept { return kind_; }
    const std::string& raw() const noexcept { return raw_; }
    const std::string& error() const noexcept { return error_; }

    std::string description() const { return description_; }  // errorDescription
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const AdvisorError& a, const AdvisorError& b) {
        return a.kind_ == b.kind_ && a.raw_ == b.raw_ && a.error_ == b.error_;
    }

private:
    AdvisorError(Kind kind, std::string raw, std::string error);

    Kind kind_;
    std::string raw_;
    std::string error_;
    std::string description_;
};

}  // namespace vantrel
