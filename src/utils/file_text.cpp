/*
 * Reads a file block by block into one string and stops with an exception once the size passes the
 * limit.
 */
#include "utils/file_text.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace tarnelsql::utils {

std::string file_text(const std::string& path, std::size_t limit) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw std::runtime_error(std::strerror(EISDIR));
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error(std::strerror(errno));
    std::string text;
    char block[65536];
    // The last block is usually short: read then fails, but gcount still tells how many bytes
    // arrived.
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        text.append(block, static_cast<std::size_t>(file.gcount()));
        if (text.size() > limit) throw std::runtime_error("larger than " + std::to_string(limit) + " bytes");
    }
    if (file.bad()) throw std::runtime_error(std::strerror(errno));
    return text;
}

}  // namespace tarnelsql::utils
