// Core/Foundation/SharedLibrary.hpp
//
// A shared library opened when it is first needed rather than when the program starts, so that a
// program whose first work does not need it neither waits for it nor fails without it. The library is
// opened once per process and stays open; `function` resolves one of its symbols by name.
//
// Errors: open and function throw SharedLibraryError, whose text names the library ("libcurl.so.4 could
// not be loaded: …").
//
// Thread-safety: open may be called from any thread; a SharedLibrary is immutable once made.
#pragma once

#include <stdexcept>
#include <string>

namespace vantrel {

class SharedLibraryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SharedLibrary {
public:
    // Opens the library by its file name (searched as the dynamic loader does).
    static SharedLibrary open(const std::string& name);

    const std::string& name() const noexcept { return name_; }

    // The function called `symbol`, as a pointer of type F.
    template <class F>
    F function(const char* symbol) const {
        return reinterpret_cast<F>(address(symbol));
    }

private:
    SharedLibrary(std::string name, void* handle) : name_(std::move(name)), handle_(handle) {}
    void* address(const char* symbol) const;

    std::string name_;
    void* handle_;
};

}  // namespace vantrel
