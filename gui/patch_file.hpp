#ifndef QUIRN__GUI__PATCH_FILE_HPP
#define QUIRN__GUI__PATCH_FILE_HPP

#include <cstddef>
#include <string>


namespace QUIRN
{

/**
 * Reading and writing patch files for the editor's import and export buttons.
 *
 * On Windows paths are wide strings and go through the wide-character file functions, so any
 * file name works, long ones included; elsewhere they are the system's byte strings.
 */
namespace PatchFile
{

#ifdef _WIN32
typedef std::wstring Path;
#else
typedef std::string Path;
#endif

/// At most this many bytes of a patch file are read, however large the file is.
constexpr std::size_t MAX_SIZE = 262144;

/// Reads the first MAX_SIZE bytes of a file (all of it when it is shorter); false when the
/// file cannot be opened or read, and text is then left as it was.
bool read(Path const& path, std::string& text);

/**
 * Replaces the file's content with text: the text goes into a new file beside it first, is
 * read back and compared byte by byte, and only then takes the file's place. false when any
 * step fails; an existing file is then left untouched and no temporary file remains.
 */
bool write(Path const& path, std::string const& text);

}

}

#endif
