// The number of pages of a PDF file a print wrote (0 when there is no file).
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace twr::test {

inline int PdfPageCount(const std::filesystem::path& pdf) {
    std::ifstream in(pdf, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex page("/Type\\s*/Page[^s]");
    return static_cast<int>(
        std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()));
}

}  // namespace twr::test
