// Vantrel/Generator/AssignIfChanged.hpp
//
// The generator's setters compare first, so an equal value notifies nobody.
//
// Thread-safety: a pure function over the caller's field.
#pragma once

#include <utility>

namespace vantrel::app {

// Stores `value` unless it equals what is there; true when it changed.
template <class T>
bool assignIfChanged(T& field, T value) {
    if (field == value)
        return false;
    field = std::move(value);
    return true;
}

}  // namespace vantrel::app
