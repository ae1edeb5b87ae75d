/*
 * Shows an instrument's editor view in a real Win32 window, copies what it drew into a Picture and
 * encodes a Picture as a PNG file, without an image or compression library. The view goes through
 * a fixed order: create, check window type and size, attach to a frame, pump messages so that it
 * paints, copy the pixels, detach, release. Elsewhere than on Windows the photograph only fails
 * with an error text. The two halves share just the Picture layout: one 0xRRGGBB value per pixel,
 * rows from the top.
 */
#include "tools/host/editor_window.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include "pluginterfaces/gui/iplugview.h"

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif


namespace QUIRN
{

namespace Host
{

#ifdef _WIN32

namespace
{

LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}


// Opens a visible window whose client area, not its outer frame, measures width by height; returns
// null on failure.
HWND create_frame_window(int const width, int const height)
{
    // Registered once per process, as a second registration of the same class name would fail. A
    // failed first attempt is remembered too, so later calls return null.
    static ATOM const window_class = []() {
        WNDCLASSA record;
        ZeroMemory(&record, sizeof(record));
        record.lpfnWndProc = frame_procedure;
        record.hInstance = GetModuleHandleA(nullptr);
        record.lpszClassName = "QUIRNHostEditorFrame";
        record.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);

        return RegisterClassA(&record);
    }();

    if (window_class == 0) {
        return nullptr;
    }

    DWORD const style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE | WS_CLIPCHILDREN;
    RECT frame = {0, 0, width, height};
    // Grows the rectangle by the borders and caption; left and top can become negative, hence the
    // subtractions below.
    AdjustWindowRect(&frame, style, FALSE);

    return CreateWindowExA(
        0, "QUIRNHostEditorFrame", "QUIRN", style, 0, 0, frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr
    );
}


/// Delivers the window messages that arrive within the given time, timer ticks included.
void pump_messages(DWORD const milliseconds)
{
    DWORD const start = GetTickCount();
    MSG message;

    do {
        // The null window selects messages for every window of this thread, so the editor's child
        // windows are served as well as the frame.
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }

        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        Sleep(5);
    } while (GetTickCount() - start < milliseconds);
}


/// The client area of a window as it is on screen.
Picture take_picture(HWND const window, int const width, int const height)
{
    Picture picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(std::size_t(width) * std::size_t(height), 0);

    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first. With 32 bits per pixel the rows have no padding,
    // so pixel (x, y) is entry y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC const window_dc = GetDC(window);
    HDC const memory_dc = CreateCompatibleDC(window_dc);
    void* bits = nullptr;
    HBITMAP const bitmap = CreateDIBSection(window_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ const old = SelectObject(memory_dc, bitmap);

    BitBlt(memory_dc, 0, 0, width, height, window_dc, 0, 0, SRCCOPY);
    // GDI may still hold the copy in its batch; it must be finished before the bits are read
    // directly.
    GdiFlush();

    for (std::size_t i = 0; i != picture.pixels.size(); ++i) {
        // The fourth byte carries no colour in this format, so it is masked off.
        picture.pixels[i] = ((std::uint32_t const*)bits)[i] & 0xFFFFFF;
    }

    // A bitmap can't be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(memory_dc, old);
    DeleteObject(bitmap);
    DeleteDC(memory_dc);
    ReleaseDC(window, window_dc);

    return picture;
}

}


bool photograph_editor(Instrument& instrument, Picture& picture, std::string& error)
{
    // The caller owns this reference; each path below that has a view releases it once.
    Steinberg::IPlugView* const view = instrument.controller()->createView(
        Steinberg::Vst::ViewType::kEditor
    );

    if (view == nullptr) {
        error = "the controller gives no editor view";

        return false;
    }

    Steinberg::ViewRect size;
    bool const has_size = (view->isPlatformTypeSupported(Steinberg::kPlatformTypeHWND) == Steinberg::kResultTrue && view->getSize(&size) == Steinberg::kResultTrue && size.getWidth() > 0 && size.getHeight() > 0);

    if (!has_size) {
        view->release();
        error = "the editor view takes no Win32 window";

        return false;
    }

    HWND const frame = create_frame_window(size.getWidth(), size.getHeight());

    if (frame == nullptr) {
        view->release();
        error = "no window can be opened";

        return false;
    }

    bool const is_attached = (view->attached(frame, Steinberg::kPlatformTypeHWND) == Steinberg::kResultOk);

    if (is_attached) {
        // The editor draws, and its timer refreshes every value once, within a few ticks.
        pump_messages(500);
        RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        pump_messages(100);
        picture = take_picture(frame, size.getWidth(), size.getHeight());
        // Only an attached view is detached, and before its parent frame is destroyed.
        view->removed();
    } else {
        error = "the editor view does not attach to a window";
    }

    view->release();
    DestroyWindow(frame);
    pump_messages(50);

    return is_attached;
}

#else

bool photograph_editor(Instrument&, Picture&, std::string& error)
{
    error = "the editor opens in Win32 windows only: use the Windows host under wine";

    return false;
}

#endif


namespace
{

// Passing an earlier result as crc continues that checksum, because the inversions at both ends
// cancel out; 0 starts a new one. Empty input returns crc unchanged.
std::uint32_t crc32(unsigned char const* const data, std::size_t const size, std::uint32_t crc)
{
    static std::vector<std::uint32_t> const table = []() {
        std::vector<std::uint32_t> entries(256);

        for (std::uint32_t n = 0; n != 256; ++n) {
            std::uint32_t c = n;

            for (int k = 0; k != 8; ++k) {
                c = (c & 1) != 0 ? 0xEDB88320U ^ (c >> 1) : c >> 1;
            }

            entries[n] = c;
        }

        return entries;
    }();

    crc = ~crc;

    for (std::size_t i = 0; i != size; ++i) {
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    }

    return ~crc;
}


// Most significant byte first, as PNG and the zlib trailer need: 0x0300 becomes 0, 0, 3, 0.
void append32(std::vector<unsigned char>& bytes, std::uint32_t const value)
{
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back((unsigned char)(value >> shift));
    }
}


// The type must have four characters. The checksum covers type and data, but the length counts the
// data alone.
void append_chunk(
    std::vector<unsigned char>& file,
    char const* const type,
    std::vector<unsigned char> const& data
)
{
    std::vector<unsigned char> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());

    append32(file, (std::uint32_t)data.size());
    file.insert(file.end(), body.begin(), body.end());
    append32(file, crc32(body.data(), body.size(), 0));
}


/// A zlib stream of stored (uncompressed) deflate blocks.
std::vector<unsigned char> zlib_stored(std::vector<unsigned char> const& data)
{
    constexpr std::size_t MAX_BLOCK = 65535;
    std::vector<unsigned char> stream = {0x78, 0x01};
    // The two Adler-32 sums. Reducing them at each byte keeps both within 16 bits; the single byte
    // 0x61 gives a = b = 98, stored as 0x00620062.
    std::uint32_t a = 1;
    std::uint32_t b = 0;

    for (unsigned char const byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }

    std::size_t position = 0;

    // Runs at least once, so empty data still gets its final block. 70000 bytes become blocks of
    // 65535 and 4465.
    do {
        std::size_t const length = std::min(MAX_BLOCK, data.size() - position);
        bool const is_last = position + length == data.size();

        stream.push_back(is_last ? 1 : 0);
        stream.push_back((unsigned char)(length & 0xFF));
        stream.push_back((unsigned char)(length >> 8));
        // The length is repeated inverted, low byte first: 4465 (0x1171) is written as 71 11 8E
        // EE.
        stream.push_back((unsigned char)(~length & 0xFF));
        stream.push_back((unsigned char)((~length >> 8) & 0xFF));
        auto const block = data.begin() + (std::ptrdiff_t)position;
        stream.insert(stream.end(), block, block + (std::ptrdiff_t)length);
        position += length;
    } while (position < data.size());

    append32(stream, (b << 16) | a);

    return stream;
}

}


// Needs at least width * height pixels; returns false if opening, writing or closing fails.
bool write_png(std::string const& path, Picture const& picture)
{
    std::vector<unsigned char> rows;
    // Each row takes a filter byte and three bytes per pixel, so a 2 by 2 picture needs 14 bytes.
    rows.reserve(std::size_t(picture.height) * (std::size_t(picture.width) * 3 + 1));

    for (int y = 0; y != picture.height; ++y) {
        rows.push_back(0); // no filter

        for (int x = 0; x != picture.width; ++x) {
            std::uint32_t const color = picture.pixels[std::size_t(y) * picture.width + x];

            rows.push_back((unsigned char)(color >> 16));
            rows.push_back((unsigned char)(color >> 8));
            rows.push_back((unsigned char)color);
        }
    }

    std::vector<unsigned char> header;
    append32(header, (std::uint32_t)picture.width);
    append32(header, (std::uint32_t)picture.height);
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    append_chunk(file, "IHDR", header);
    append_chunk(file, "IDAT", zlib_stored(rows));
    append_chunk(file, "IEND", {});

    std::FILE* const output = std::fopen(path.c_str(), "wb");

    if (output == nullptr) {
        return false;
    }

    bool const written = std::fwrite(file.data(), 1, file.size(), output) == file.size();

    // fclose stands first so that the file is closed even after a short write; its result also
    // reveals buffered data that could not be written.
    return std::fclose(output) == 0 && written;
}

}

}
