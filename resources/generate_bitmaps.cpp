#include <cstdio>
#include <string>
#include <vector>

#include "resources/artwork.hpp"

/*
 * Writes the editor's nine bitmaps into the folder given as the only argument, each only when
 * its content changed (so that a rebuild does not relink the module for nothing). Answers 0 on
 * success.
 */

namespace
{

bool read_file(std::string const& path, std::vector<unsigned char>& content)
{
    std::FILE* const file = std::fopen(path.c_str(), "rb");

    if (file == nullptr) {
        return false;
    }

    unsigned char buffer[65536];
    std::size_t count;

    content.clear();

    while ((count = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
        content.insert(content.end(), buffer, buffer + count);
    }

    std::fclose(file);

    return true;
}

bool write_file(std::string const& path, std::vector<unsigned char> const& content)
{
    std::FILE* const file = std::fopen(path.c_str(), "wb");

    if (file == nullptr) {
        return false;
    }

    bool const written = std::fwrite(content.data(), 1, content.size(), file) == content.size();

    return std::fclose(file) == 0 && written;
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }

    std::string const folder = argv[1];

    for (int i = 0; i != 9; ++i) {
        QUIRN::Artwork::Resource const& resource = QUIRN::Artwork::RESOURCES[i];
        std::string const path = folder + "/" + resource.file_name;
        std::vector<unsigned char> const bmp = QUIRN::Artwork::draw(i).to_bmp();
        std::vector<unsigned char> old;

        if (read_file(path, old) && old == bmp) {
            continue;
        }

        if (!write_file(path, bmp)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }

    return 0;
}
