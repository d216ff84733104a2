#include "Core/Foundation/SharedLibrary.hpp"

#include <dlfcn.h>

namespace vantrel {

namespace {

std::string loaderProblem() {
    const char* problem = ::dlerror();
    return problem != nullptr ? problem : "unknown reason";
}

}  // namespace

SharedLibrary SharedLibrary::open(const std::string& name) {
    // Never closed: the functions it gives stay in use until the process ends.
    void* handle = ::dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw SharedLibraryError(name + " could not be loaded: " + loaderProblem());
    return SharedLibrary(name, handle);
}

void* SharedLibrary::address(const char* symbol) const {
    ::dlerror();
    void* found = ::dlsym(handle_, symbol);
    if (found == nullptr)
        throw SharedLibraryError(name_ + " has no function " + symbol + ": " + loaderProblem());
    return found;
}

}  // namespace vantrel
