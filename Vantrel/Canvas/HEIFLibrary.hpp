// Vantrel/Canvas/HEIFLibrary.hpp
//
// libheif, opened at the first HEIC picture: the functions that read one, resolved once per process.
// libheif brings the HEVC and AV1 codecs, which a start that shows no HEIC picture never loads.
//
// Errors: get throws SharedLibraryError naming libheif's file when the library or one of its functions
// is missing; the next call tries again.
//
// Thread-safety: get may be called from any thread; the functions follow libheif's own rules.
#pragma once

#include <libheif/heif.h>

namespace vantrel::app {

struct HEIFLibrary {
    decltype(&::heif_context_alloc) context_alloc;
    decltype(&::heif_context_free) context_free;
    decltype(&::heif_context_read_from_file) context_read_from_file;
    decltype(&::heif_context_get_primary_image_handle) context_get_primary_image_handle;
    decltype(&::heif_image_handle_release) image_handle_release;
    decltype(&::heif_image_handle_get_width) image_handle_get_width;
    decltype(&::heif_image_handle_get_height) image_handle_get_height;
    decltype(&::heif_image_handle_get_color_profile_type) image_handle_get_color_profile_type;
    decltype(&::heif_image_handle_get_raw_color_profile_size) image_handle_get_raw_color_profile_size;
    decltype(&::heif_image_handle_get_raw_color_profile) image_handle_get_raw_color_profile;
    decltype(&::heif_decode_image) decode_image;
    decltype(&::heif_image_release) image_release;
    decltype(&::heif_image_get_plane_readonly) image_get_plane_readonly;
    decltype(&::heif_image_get_width) image_get_width;
    decltype(&::heif_image_get_height) image_get_height;

    static const HEIFLibrary& get();
};

}  // namespace vantrel::app
