/*
 * Fills a table of libplist function pointers when get is first called and returns that same table
 * afterwards; initialisation of the local static lets concurrent first callers wait for one
 * result.
 */
#include "Core/Foundation/PlistLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

PlistLibrary resolve(const SharedLibrary& library) {
    PlistLibrary plist{};
// The member's name gives both symbol and type: from_xml looks up "plist_from_xml" with the type
// declared in libplist's header.
#define VANTREL_RESOLVE(member) plist.member = library.function<decltype(plist.member)>("plist_" #member)
    VANTREL_RESOLVE(from_memory);
    VANTREL_RESOLVE(from_xml);
    VANTREL_RESOLVE(from_bin);
    VANTREL_RESOLVE(is_binary);
    VANTREL_RESOLVE(free);
    VANTREL_RESOLVE(get_node_type);
    VANTREL_RESOLVE(get_string_val);
    VANTREL_RESOLVE(dict_get_item);
    VANTREL_RESOLVE(array_get_size);
    VANTREL_RESOLVE(array_get_item);
#undef VANTREL_RESOLVE
    return plist;
}

}  // namespace

const PlistLibrary& PlistLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const PlistLibrary plist = resolve(SharedLibrary::open(VANTREL_PLIST_SONAME));
    return plist;
}

}  // namespace vantrel
