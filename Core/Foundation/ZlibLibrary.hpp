// Core/Foundation/ZlibLibrary.hpp
//
// zlib, opened at its first use: the functions gzip packing and unpacking call, resolved once per
// process. A program that never packs or unpacks never loads it.
//
// Errors: get throws SharedLibraryError naming zlib's file when the library or one of its functions is
// missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow zlib's own rules.
#pragma once

#include <zlib.h>

namespace vantrel {

struct ZlibLibrary {
    // inflateInit2 and deflateInit2 are macros over these, which take zlib's version and stream size.
    decltype(&::inflateInit2_) inflateInit2_;
    decltype(&::inflate) inflate;
    decltype(&::inflateReset) inflateReset;
    decltype(&::inflateEnd) inflateEnd;
    decltype(&::deflateInit2_) deflateInit2_;
    decltype(&::deflate) deflate;
    decltype(&::deflateEnd) deflateEnd;
    decltype(&::zError) zError;

    static const ZlibLibrary& get();
};

}  // namespace vantrel
