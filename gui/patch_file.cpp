/*
 * Reads patch files up to a size cap and replaces them by way of a temporary file, once for
 * Windows and once for other systems. write() creates a uniquely named file beside the target,
 * fills it, flushes it, reads it back and renames it over the target; a failure after creation
 * deletes it. The atomic counter behind the names is the only state shared between calls.
 */
#include "gui/patch_file.hpp"

#include <atomic>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdio>
#include <unistd.h>
#endif


namespace QUIRN
{

namespace PatchFile
{

namespace
{

/// Distinguishes the temporary files of writes that run one after the other.
std::atomic<unsigned long> temporary_file_counter(0);

#ifdef _WIN32

/// The wide-character functions take paths longer than MAX_PATH only in their extended form.
std::wstring extended_path(Path const& path)
{
    // MAX_PATH is 260, so paths of up to 247 characters pass unchanged, as do those already in
    // extended form. Longer ones are made absolute first, because Windows does not resolve
    // relative parts behind the prefix.
    if (path.size() < MAX_PATH - 12 || path.compare(0, 4, L"\\\\?\\") == 0) {
        return path;
    }

    // Without a buffer the result counts the closing NUL; the second call's result does not.
    // Success there therefore means a length below size, and anything else falls back to the path
    // as given.
    DWORD const size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);

    if (size == 0) {
        return path;
    }

    std::wstring full(size, L'\0');
    DWORD const length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);

    if (length == 0 || length >= size) {
        return path;
    }

    full.resize(length);

    // A network path swaps its two leading backslashes for the UNC prefix: \\server\share\a
    // becomes \\?\UNC\server\share\a.
    if (full.compare(0, 2, L"\\\\") == 0) {
        return L"\\\\?\\UNC\\" + full.substr(2);
    }

    return L"\\\\?\\" + full;
}


bool read_up_to(HANDLE const file, char* const buffer, std::size_t const size, std::size_t& done)
{
    done = 0;

    while (done < size) {
        DWORD got = 0;

        if (!ReadFile(file, buffer + done, DWORD(size - done), &got, nullptr)) {
            return false;
        }

        // Zero bytes mark the end of the file: still a success, with done below size.
        if (got == 0) {
            break;
        }

        done += got;
    }

    return true;
}


bool write_all(HANDLE const file, std::string const& text)
{
    std::size_t done = 0;

    while (done < text.size()) {
        DWORD written = 0;

        // Writing zero bytes counts as failure, since the loop would otherwise never end.
        if (!WriteFile(file, text.data() + done, DWORD(text.size() - done), &written, nullptr) || written == 0) {
            return false;
        }

        done += written;
    }

    return true;
}


bool reads_back_as(HANDLE const file, std::string const& text)
{
    LARGE_INTEGER start;
    start.QuadPart = 0;

    // Writing left the file position at the end, so it must go back before reading.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return false;
    }

    // The spare byte exposes a file that is too long: for 10 bytes of text 11 are requested, and
    // exactly 10 must arrive.
    std::string back(text.size() + 1, '\0');
    std::size_t done = 0;

    return read_up_to(file, &back[0], back.size(), done) && done == text.size() && back.compare(0, done, text) == 0;
}

#else

bool reads_back_as(std::string const& path, std::string const& text)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return false;
    }

    std::string back(text.size() + 1, '\0');
    std::size_t const done = std::fread(&back[0], 1, back.size(), file);
    bool const failed = std::ferror(file) != 0;

    std::fclose(file);

    return !failed && done == text.size() && back.compare(0, done, text) == 0;
}

#endif

}


#ifdef _WIN32

bool read(Path const& path, std::string& text)
{
    HANDLE const file = CreateFileW(
        extended_path(path).c_str(),
        GENERIC_READ,
        FILE_SHARE_READ,
        nullptr,
        OPEN_EXISTING,
        FILE_ATTRIBUTE_NORMAL,
        nullptr
    );

    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }

    LARGE_INTEGER size;

    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0) {
        CloseHandle(file);

        return false;
    }

    // Files of 4 GiB and more have a size that a 32-bit count cannot hold; only the first
    // MAX_SIZE bytes matter anyway.
    std::size_t const wanted = ((unsigned long long)size.QuadPart > MAX_SIZE ? MAX_SIZE : std::size_t(size.QuadPart));
    std::string buffer(wanted, '\0');
    std::size_t done = 0;
    // An empty file needs no buffer: the loop does not run, and the result is true with empty
    // text.
    bool const is_read = read_up_to(file, wanted == 0 ? nullptr : &buffer[0], wanted, done);

    CloseHandle(file);

    if (!is_read) {
        return false;
    }

    // Trims the buffer if the file turned out shorter than its reported size. The caller's text
    // changes only here, after every failure has returned.
    buffer.resize(done);
    text.swap(buffer);

    return true;
}


bool write(Path const& path, std::string const& text)
{
    // The temporary name is longer than the target's, so it may need the extended form when
    // the target itself does not.
    std::wstring const target = extended_path(path);
    // In process 1234 the first write to a.quirn uses a.quirn.quirn-1234-1.tmp. Staying in the
    // target's directory lets the final move be a plain rename.
    std::wstring const temporary = extended_path(
        path + L".quirn-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++temporary_file_counter) + L".tmp"
    );

    // CREATE_NEW fails if the name is taken, and read access is needed for the comparison.
    HANDLE const file = CreateFileW(
        temporary.c_str(),
        GENERIC_READ | GENERIC_WRITE,
        0,
        nullptr,
        CREATE_NEW,
        FILE_ATTRIBUTE_NORMAL,
        nullptr
    );

    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }

    bool const is_written = (write_all(file, text) && FlushFileBuffers(file) && reads_back_as(file, text));

    // Must come before the move and the deletion, as the handle was opened without sharing.
    CloseHandle(file);

    if (is_written && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return true;
    }

    DeleteFileW(temporary.c_str());

    return false;
}

#else

bool read(Path const& path, std::string& text)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return false;
    }

    // The size is not asked for: a full-size buffer is filled and cut to what arrived.
    std::string buffer(MAX_SIZE, '\0');
    std::size_t const done = std::fread(&buffer[0], 1, MAX_SIZE, file);
    bool const failed = std::ferror(file) != 0;

    std::fclose(file);

    if (failed) {
        return false;
    }

    buffer.resize(done);
    text.swap(buffer);

    return true;
}


bool write(Path const& path, std::string const& text)
{
    std::string const temporary = path + ".quirn-" + std::to_string((long)getpid()) + "-" + std::to_string(++temporary_file_counter) + ".tmp";

    // "x": never reuse a file that happens to have that name.
    std::FILE* const file = std::fopen(temporary.c_str(), "wbx");

    if (file == nullptr) {
        return false;
    }

    // Each call stands left of the &&, so the file is closed even after a failed write. fflush
    // must precede fsync, which only covers data already handed to the system.
    bool is_written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    is_written = (std::fflush(file) == 0) && is_written;
    is_written = (fsync(fileno(file)) == 0) && is_written;
    is_written = (std::fclose(file) == 0) && is_written;
    // Opens the file again by name, hence only after fclose, which can itself report a write
    // error.
    is_written = is_written && reads_back_as(temporary, text);

    // rename replaces an existing target in one step, so readers find either the old content or
    // the new.
    if (is_written && std::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }

    std::remove(temporary.c_str());

    return false;
}

#endif

}

}
