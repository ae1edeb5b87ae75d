#ifndef QUIRN__TESTS__SUPPORT__WIN32_WIDGETS_HPP
#define QUIRN__TESTS__SUPPORT__WIN32_WIDGETS_HPP

/*
Driving real windows under wine: a host window, the message loop, input that
goes through the window system (SendInput) and reading the screen back.
*/

#ifdef _WIN32

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>


namespace QUIRN
{

namespace TestWin32
{

/// Runs on every round of pump(): a test can stand in for the audio thread here.
inline std::function<void()>& pump_hook()
{
    static std::function<void()> hook;

    return hook;
}


/// Lets the window system deliver what is queued, for at least this long.
inline void pump(DWORD const milliseconds = 0)
{
    DWORD const start = GetTickCount();

    do {
        MSG message;

        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }

        if (pump_hook()) {
            pump_hook()();
        }

        if (milliseconds > 0) {
            Sleep(5);
        }
    } while (GetTickCount() - start < milliseconds);
}


/// Pumps messages until the condition holds or the time is up, and answers the condition: what a
/// timer must do first may take longer than its period on a loaded machine.
template<class Condition>
bool pump_until(Condition const& condition, DWORD const timeout_milliseconds = 5000)
{
    DWORD const start = GetTickCount();

    while (!condition()) {
        if (GetTickCount() - start >= timeout_milliseconds) {
            return false;
        }

        pump(20);
    }

    return true;
}


inline void send_mouse_input(DWORD const flags, int const x = 0, int const y = 0, int const data = 0)
{
    INPUT input;

    ZeroMemory(&input, sizeof(input));
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = (DWORD)data;

    if ((flags & MOUSEEVENTF_ABSOLUTE) != 0) {
        input.mi.dx = (x * 65536 + 32768) / GetSystemMetrics(SM_CXSCREEN);
        input.mi.dy = (y * 65536 + 32768) / GetSystemMetrics(SM_CYSCREEN);
    }

    SendInput(1, &input, sizeof(input));
    pump(30);
}


inline void real_move(int const x, int const y)
{
    SetCursorPos(x, y);
    send_mouse_input(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
}


inline void real_press()
{
    send_mouse_input(MOUSEEVENTF_LEFTDOWN);
}
inline void real_release()
{
    send_mouse_input(MOUSEEVENTF_LEFTUP);
}


inline void real_click(int const x, int const y)
{
    real_move(x, y);
    real_press();
    real_release();
}


inline void real_wheel(int const wheel_delta)
{
    send_mouse_input(MOUSEEVENTF_WHEEL, 0, 0, wheel_delta);
}


inline LRESULT CALLBACK host_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    return DefWindowProcA(window, message, wparam, lparam);
}


/// A borderless top-level window at the screen's origin, like a host's editor frame.
inline HWND create_host_window(int const width, int const height)
{
    WNDCLASSA window_class;

    ZeroMemory(&window_class, sizeof(window_class));
    window_class.lpfnWndProc = host_procedure;
    window_class.hInstance = GetModuleHandleA(nullptr);
    window_class.lpszClassName = "QuirnTestHost";
    window_class.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RegisterClassA(&window_class);

    HWND const host = CreateWindowExA(
        0,
        "QuirnTestHost",
        "host",
        WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
        0,
        0,
        width,
        height,
        nullptr,
        nullptr,
        GetModuleHandleA(nullptr),
        nullptr
    );

    SetForegroundWindow(host);
    pump(100);

    return host;
}


inline COLORREF screen_pixel(int const x, int const y)
{
    HDC const screen = GetDC(nullptr);
    COLORREF const color = GetPixel(screen, x, y);

    ReleaseDC(nullptr, screen);

    return color;
}


/// Repaints a window and all of its children now.
inline void repaint(HWND const window)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pump(50);
}


/// A rectangle of the screen, row by row from the top, as COLORREF values.
inline std::vector<COLORREF> capture_screen(
    int const left,
    int const top,
    int const width,
    int const height
)
{
    std::vector<COLORREF> pixels((std::size_t)width * (std::size_t)height, 0);
    BITMAPINFO info;
    void* bits = nullptr;

    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;

    HDC const screen = GetDC(nullptr);
    HDC const memory = CreateCompatibleDC(screen);
    HBITMAP const bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ const old = SelectObject(memory, bitmap);

    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY);
    GdiFlush();

    std::uint32_t const* const source = (std::uint32_t const*)bits;

    for (std::size_t i = 0; i != pixels.size(); ++i) {
        std::uint32_t const bgr = source[i];

        /* A DIB stores blue in the low byte; a COLORREF keeps red there. */
        pixels[i] = RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
    }

    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);

    return pixels;
}


/// Writes a rectangle of the screen as a 24-bit BMP file for a person to look at.
inline bool write_screenshot(
    std::string const& path,
    int const left,
    int const top,
    int const width,
    int const height
)
{
    std::vector<COLORREF> const pixels = capture_screen(left, top, width, height);
    std::uint32_t const row_size = ((std::uint32_t)width * 3 + 3) & ~3U;
    std::uint32_t const data_size = row_size * (std::uint32_t)height;
    std::vector<unsigned char> data(data_size, 0);

    for (int y = 0; y != height; ++y) {
        unsigned char* const row = &data[row_size * (std::uint32_t)(height - 1 - y)];

        for (int x = 0; x != width; ++x) {
            COLORREF const color = pixels[(std::size_t)y * (std::size_t)width + (std::size_t)x];

            row[3 * x] = GetBValue(color);
            row[3 * x + 1] = GetGValue(color);
            row[3 * x + 2] = GetRValue(color);
        }
    }

    BITMAPFILEHEADER file_header;
    BITMAPINFOHEADER info_header;

    ZeroMemory(&file_header, sizeof(file_header));
    ZeroMemory(&info_header, sizeof(info_header));
    file_header.bfType = 0x4D42;
    file_header.bfOffBits = sizeof(file_header) + sizeof(info_header);
    file_header.bfSize = file_header.bfOffBits + data_size;
    info_header.biSize = sizeof(info_header);
    info_header.biWidth = width;
    info_header.biHeight = height;
    info_header.biPlanes = 1;
    info_header.biBitCount = 24;
    info_header.biCompression = BI_RGB;
    info_header.biSizeImage = data_size;

    std::FILE* const file = std::fopen(path.c_str(), "wb");

    if (file == nullptr) {
        return false;
    }

    bool const written = (std::fwrite(&file_header, sizeof(file_header), 1, file) == 1 && std::fwrite(&info_header, sizeof(info_header), 1, file) == 1 && std::fwrite(data.data(), 1, data.size(), file) == data.size());

    return std::fclose(file) == 0 && written;
}

}

}

#endif

#endif
