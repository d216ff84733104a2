/*
 * Fills a table of zlib function pointers from the shared library on the first call of get and
 * hands out that same table afterwards.
 */
#include "Core/Foundation/ZlibLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel {

namespace {

ZlibLibrary resolve(const SharedLibrary& library) {
    ZlibLibrary zlib{};
// The member's name doubles as the symbol looked up, and its declared type as the pointer type, so
// each member must be spelled exactly like zlib's export.
#define VANTREL_RESOLVE(member) zlib.member = library.function<decltype(zlib.member)>(#member)
    VANTREL_RESOLVE(inflateInit2_);
    VANTREL_RESOLVE(inflate);
    VANTREL_RESOLVE(inflateReset);
    VANTREL_RESOLVE(inflateEnd);
    VANTREL_RESOLVE(deflateInit2_);
    VANTREL_RESOLVE(deflate);
    VANTREL_RESOLVE(deflateEnd);
    VANTREL_RESOLVE(zError);
#undef VANTREL_RESOLVE
    return zlib;
}

}  // namespace

const ZlibLibrary& ZlibLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const ZlibLibrary zlib = resolve(SharedLibrary::open(VANTREL_ZLIB_SONAME));
    return zlib;
}

}  // namespace vantrel
