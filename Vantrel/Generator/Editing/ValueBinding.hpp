// Vantrel/Generator/Editing/ValueBinding.hpp
//
// A control's view of one value: how to read it now and how to write a new one. The editors' bindings
// find their target again on every call, so a binding made before the selection changed edits whatever
// is selected when it is used.
//
// Thread-safety: as the model the functions capture.
#pragma once

#include <functional>

namespace vantrel::app {

template <typename T>
struct ValueBinding {
    std::function<T()> get;
    std::function<void(T)> set;
};

}  // namespace vantrel::app
