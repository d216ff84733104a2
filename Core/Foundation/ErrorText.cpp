/*
 * Turns a caught or stored exception into its what() text, or into the given fallback when there
 * is no such text.
 */
#include "Core/Foundation/ErrorText.hpp"

namespace vantrel {

std::string errorDescription(const std::exception& error, std::string_view fallback) {
    std::string text = error.what();
    return text.empty() ? std::string(fallback) : text;
}

std::string errorDescription(const std::exception_ptr& error, std::string_view fallback) {
    try {
        // Rethrowing a null pointer is undefined behaviour.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return errorDescription(thrown, fallback);
    } catch (...) {
    }
    return std::string(fallback);
}

}  // namespace vantrel
