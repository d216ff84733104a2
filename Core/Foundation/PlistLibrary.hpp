// Core/Foundation/PlistLibrary.hpp
//
// libplist, opened at its first use: the functions that read property lists (Xcode's files, the public
// store's search hints), resolved once per process. A program that reads none never loads it.
//
// Errors: get throws SharedLibraryError naming libplist's file when the library or one of its functions
// is missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow libplist's own rules.
#pragma once

#include <plist/plist.h>

namespace vantrel {

struct PlistLibrary {
    decltype(&::plist_from_memory) from_memory;
    decltype(&::plist_from_xml) from_xml;
    decltype(&::plist_from_bin) from_bin;
    decltype(&::plist_is_binary) is_binary;
    decltype(&::plist_free) free;
    decltype(&::plist_get_node_type) get_node_type;
    decltype(&::plist_get_string_val) get_string_val;
    decltype(&::plist_dict_get_item) dict_get_item;
    decltype(&::plist_array_get_size) array_get_size;
    decltype(&::plist_array_get_item) array_get_item;

    static const PlistLibrary& get();
};

}  // namespace vantrel
