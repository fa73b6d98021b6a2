// A file's bytes read and written whole, for the tests that compare saved files byte for byte.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace twr::test {

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace twr::test
