/*
 * Tells a workbook's format from the bytes that start its file, never from its name, by comparing
 * them with two fixed signatures.
 */
#include "Workbook.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>

namespace {

constexpr std::array<unsigned char, 8> kCompoundDocumentSignature = {0xD0, 0xCF, 0x11, 0xE0,
                                                                     0xA1, 0xB1, 0x1A, 0xE1};
constexpr std::array<unsigned char, 4> kZipSignature = {'P', 'K', 0x03, 0x04};

} // namespace

WorkbookFormat DetectWorkbookFormat(const std::string& path)
{
    // The file is closed by std::fclose on every return, because the unique_ptr owns it.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file)
        return WorkbookFormat::Unknown;
    // head holds as many bytes as the longer signature. startsWith requires read to cover the
    // whole signature, so a file of three bytes matches neither signature and is Unknown.
    std::array<unsigned char, kCompoundDocumentSignature.size()> head{};
    const size_t read = std::fread(head.data(), 1, head.size(), file.get());
    const auto startsWith = [&](const auto& signature) {
        return read >= signature.size() && std::equal(signature.begin(), signature.end(), head.begin());
    };
    if (startsWith(kCompoundDocumentSignature))
        return WorkbookFormat::Binary;
    if (startsWith(kZipSignature))
        return WorkbookFormat::OpenXml;
    return WorkbookFormat::Unknown;
}
