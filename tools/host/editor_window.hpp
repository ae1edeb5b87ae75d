#ifndef QUIRN__TOOLS__HOST__EDITOR_WINDOW_HPP
#define QUIRN__TOOLS__HOST__EDITOR_WINDOW_HPP

#include <cstdint>
#include <string>
#include <vector>

#include "tools/host/host.hpp"


namespace QUIRN
{

namespace Host
{

/// A picture of 0xRRGGBB pixels, rows from the top.
struct Picture
{
        int width = 0;
        int height = 0;
        std::vector<std::uint32_t> pixels;
};


/**
 * Opens the instrument's editor the way a host does: asks the controller for its view, makes a
 * top-level window of the view's size and attaches the view to it; then lets the editor draw,
 * takes a picture of the window and removes the view again. Only where the view can be shown
 * (Win32 windows); elsewhere, and when no window can be opened, it answers false and says why
 * in error.
 */
bool photograph_editor(Instrument& instrument, Picture& picture, std::string& error);


/// Writes a picture as an 8-bit RGB PNG file (stored without compression).
bool write_png(std::string const& path, Picture const& picture);

}

}

#endif
