#ifndef QUIRN__TESTS__SUPPORT__EDITOR_HPP
#define QUIRN__TESTS__SUPPORT__EDITOR_HPP

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

#include "resources/artwork.hpp"

/*
 * The editor's bitmaps as the tests see them: read from the generated files natively, from the
 * test program's own bitmap resources on Windows (both hold the same device-independent
 * bitmaps; a resource lacks only the file header).
 */

namespace QUIRN
{

namespace TestBitmaps
{

struct Bitmap
{
        int width = 0;
        int height = 0;
        int bits_per_pixel = 0;
        std::uint32_t compression = 0;
        bool is_bottom_up = false;
        std::vector<std::uint32_t> pixels; ///< 0xRRGGBB, rows from the top

        std::uint32_t get(int const x, int const y) const
        {
            return pixels[std::size_t(y) * width + x];
        }
};

inline std::uint32_t read32(unsigned char const* const at)
{
    return std::uint32_t(at[0]) | (std::uint32_t(at[1]) << 8) | (std::uint32_t(at[2]) << 16) | (std::uint32_t(at[3]) << 24);
}

/// Parses a device-independent bitmap (info header first); false when it is not one.
inline bool parse_dib(unsigned char const* const dib, std::size_t const size, Bitmap& bitmap)
{
    if (size < 40 || read32(dib) < 40) {
        return false;
    }

    std::int32_t const height = std::int32_t(read32(dib + 8));

    bitmap.width = int(std::int32_t(read32(dib + 4)));
    bitmap.height = height < 0 ? -height : height;
    bitmap.is_bottom_up = height > 0;
    bitmap.bits_per_pixel = int(dib[14]) | (int(dib[15]) << 8);
    bitmap.compression = read32(dib + 16);

    if (bitmap.bits_per_pixel != 24 || bitmap.width <= 0) {
        return false;
    }

    std::size_t const row_size = (std::size_t(bitmap.width) * 3 + 3) & ~std::size_t(3);
    std::size_t const offset = read32(dib);

    if (offset + row_size * bitmap.height > size) {
        return false;
    }

    bitmap.pixels.assign(std::size_t(bitmap.width) * bitmap.height, 0);

    for (int y = 0; y != bitmap.height; ++y) {
        int const stored_row = bitmap.is_bottom_up ? bitmap.height - 1 - y : y;
        unsigned char const* const row = dib + offset + row_size * std::size_t(stored_row);

        for (int x = 0; x != bitmap.width; ++x) {
            unsigned char const* const pixel = row + 3 * std::size_t(x);

            bitmap.pixels[std::size_t(y) * bitmap.width + x] = (std::uint32_t(pixel[0]) | (std::uint32_t(pixel[1]) << 8) | (std::uint32_t(pixel[2]) << 16));
        }
    }

    return true;
}

#ifdef _WIN32

/// The raw bitmap resource of this program (language 1033), or false when there is none.
inline bool load(char const* const name, Bitmap& bitmap)
{
    HRSRC const resource = FindResourceExA(
        nullptr, MAKEINTRESOURCEA(2), name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US)
    );

    if (resource == nullptr) {
        return false;
    }

    HGLOBAL const handle = LoadResource(nullptr, resource);
    DWORD const size = SizeofResource(nullptr, resource);
    void const* const data = handle == nullptr ? nullptr : LockResource(handle);

    return data != nullptr && parse_dib((unsigned char const*)data, size, bitmap);
}

#else

inline std::vector<unsigned char> read_file(std::string const& path)
{
    std::vector<unsigned char> content;
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return content;
    }

    unsigned char buffer[65536];
    std::size_t count;

    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        content.insert(content.end(), buffer, buffer + count);
    }

    std::fclose(file);

    return content;
}

inline std::string path_of(char const* const name)
{
    for (Artwork::Resource const& resource : Artwork::RESOURCES) {
        if (std::strcmp(resource.name, name) == 0) {
            return std::string(QUIRN_BITMAP_DIR) + "/" + resource.file_name;
        }
    }

    return "";
}

/// The generated bitmap file of a resource name, file header checked and skipped.
inline bool load(char const* const name, Bitmap& bitmap)
{
    std::vector<unsigned char> const file = read_file(path_of(name));

    if (file.size() < 54 || file[0] != 'B' || file[1] != 'M' || read32(&file[2]) != file.size()) {
        return false;
    }

    // Make the pixel offset relative to the info header, as in a resource.
    std::vector<unsigned char> dib(file.begin() + 14, file.end());
    std::uint32_t const offset = read32(&file[10]) - 14;

    if (offset != 40) {
        return false;
    }

    return parse_dib(dib.data(), dib.size(), bitmap);
}

#endif

/*
 * What a picture of the editor shows, found by comparing its pixels with the artwork as the
 * generator draws it: a pixel(x, y) function reads the picture, relative to the knob's square or
 * to the editor's top left corner.
 */

inline Artwork::Canvas const& drawn_knob_strip(bool const is_controlled)
{
    static Artwork::Canvas const strips[2] = {
        Artwork::knob_strip(false),
        Artwork::knob_strip(true),
    };

    return strips[is_controlled ? 1 : 0];
}

/// The frame of the free or the controlled strip that a knob's square shows, or -1 for none.
template<class Pixel>
int knob_frame_shown(Pixel const& pixel, bool const is_controlled)
{
    Artwork::Canvas const& strip = drawn_knob_strip(is_controlled);
    int const size = Artwork::KNOB_SIZE;

    for (int frame = 0; frame != Artwork::KNOB_FRAMES; ++frame) {
        bool matches = true;

        for (int y = 0; y != size && matches; ++y) {
            for (int x = 0; x != size && matches; ++x) {
                matches = std::uint32_t(pixel(x, y)) == strip.get(x, frame * size + y);
            }
        }

        if (matches) {
            return frame;
        }
    }

    return -1;
}

/// The tab whose background the header strip shows (each marks its own tab there), or -1.
template<class Pixel>
int tab_shown(Pixel const& pixel)
{
    static std::vector<Artwork::Canvas> const backgrounds = [] {
        std::vector<Artwork::Canvas> drawn;

        for (int tab = 0; tab != Layout::TAB_COUNT; ++tab) {
            drawn.push_back(Artwork::tab_background(tab));
        }

        return drawn;
    }();

    for (int tab = 0; tab != Layout::TAB_COUNT; ++tab) {
        bool matches = true;

        for (int y = 0; y != Layout::BODY_TOP && matches; ++y) {
            for (int x = 0; x != Artwork::WIDTH && matches; ++x) {
                matches = std::uint32_t(pixel(x, y)) == backgrounds[std::size_t(tab)].get(x, y);
            }
        }

        if (matches) {
            return tab;
        }
    }

    return -1;
}

}

}

#endif
