/*
 * Fills a table of libheif function pointers on first use: get opens the library, resolve looks up
 * each function, and the finished table is a static that simultaneous first callers wait for.
 */
#include "Vantrel/Canvas/HEIFLibrary.hpp"

#include "Core/Foundation/SharedLibrary.hpp"

namespace vantrel::app {

namespace {

HEIFLibrary resolve(const SharedLibrary& library) {
    HEIFLibrary heif{};
// The field's name makes the symbol, so context_alloc looks up "heif_context_alloc"; a renamed
// field would ask for another function.
#define VANTREL_RESOLVE(member) heif.member = library.function<decltype(heif.member)>("heif_" #member)
    VANTREL_RESOLVE(context_alloc);
    VANTREL_RESOLVE(context_free);
    VANTREL_RESOLVE(context_read_from_file);
    VANTREL_RESOLVE(context_get_primary_image_handle);
    VANTREL_RESOLVE(image_handle_release);
    VANTREL_RESOLVE(image_handle_get_width);
    VANTREL_RESOLVE(image_handle_get_height);
    VANTREL_RESOLVE(image_handle_get_color_profile_type);
    VANTREL_RESOLVE(image_handle_get_raw_color_profile_size);
    VANTREL_RESOLVE(image_handle_get_raw_color_profile);
    VANTREL_RESOLVE(decode_image);
    VANTREL_RESOLVE(image_release);
    VANTREL_RESOLVE(image_get_plane_readonly);
    VANTREL_RESOLVE(image_get_width);
    VANTREL_RESOLVE(image_get_height);
#undef VANTREL_RESOLVE
    // A field without a line above would stay null.
    return heif;
}

}  // namespace

const HEIFLibrary& HEIFLibrary::get() {
    // A throw leaves the static unmade, so a later call tries again.
    static const HEIFLibrary heif = resolve(SharedLibrary::open(VANTREL_HEIF_SONAME));
    return heif;
}

}  // namespace vantrel::app
