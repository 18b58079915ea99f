#include "CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>

namespace codepage {
namespace {

constexpr const char* kAnsi = "CP936";
constexpr const char* kUtf8 = "UTF-8";
constexpr const char* kWide = "WCHAR_T";

// One conversion descriptor per direction and thread: iconv_t keeps shift
// state and is not safe to share, and opening one per call is slow.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from))
    {
        if (cd_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv_open failed: ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(cd_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts `in`; a unit the source cannot decode or the target cannot
    // encode is skipped and `replacement` (target bytes) is written instead,
    // or, without a replacement, ends the conversion with nothing.
    // `outGuess` sizes the first output buffer; it grows when that is short.
    std::optional<std::string> Run(const char* in, size_t inBytes, size_t unit,
                                   std::optional<std::string_view> replacement, size_t outGuess)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::string out(outGuess + 16, '\0');
        char* src = const_cast<char*>(in);
        size_t srcLeft = inBytes;
        size_t used = 0;
        while (srcLeft > 0) {
            char* dst = out.data() + used;
            size_t dstLeft = out.size() - used;
            size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            used = out.size() - dstLeft;
            if (rc != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (a sequence cut off at the end): replace one unit.
            if (!replacement)
                return std::nullopt;
            size_t skip = std::min(unit, srcLeft);
            src += skip;
            srcLeft -= skip;
            if (out.size() - used < replacement->size())
                out.resize(out.size() * 2 + replacement->size());
            std::memcpy(out.data() + used, replacement->data(), replacement->size());
            used += replacement->size();
        }
        out.resize(used);
        return out;
    }

private:
    iconv_t cd_;
};

Converter& AnsiToWideCv() { thread_local Converter c(kWide, kAnsi); return c; }
Converter& WideToAnsiCv() { thread_local Converter c(kAnsi, kWide); return c; }
Converter& Utf8ToWideCv() { thread_local Converter c(kWide, kUtf8); return c; }
Converter& WideToUtf8Cv() { thread_local Converter c(kUtf8, kWide); return c; }

std::string_view WideBytes(const wchar_t& c)
{
    return {reinterpret_cast<const char*>(&c), sizeof(wchar_t)};
}

std::wstring BytesToWide(const std::string& bytes)
{
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    std::memcpy(wide.data(), bytes.data(), wide.size() * sizeof(wchar_t));
    return wide;
}

constexpr wchar_t kWideQuestion = L'?';
constexpr wchar_t kWideReplacement = L'\uFFFD';

} // namespace

std::wstring AnsiToWide(std::string_view ansi)
{
    return BytesToWide(*AnsiToWideCv().Run(ansi.data(), ansi.size(), 1, WideBytes(kWideQuestion),
                                              ansi.size() * sizeof(wchar_t)));
}

std::string WideToAnsi(std::wstring_view wide)
{
    return *WideToAnsiCv().Run(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t),
                               sizeof(wchar_t), "?", wide.size() * 2);
}

std::optional<std::string> WideToAnsiExact(std::wstring_view wide)
{
    std::optional<std::string> ansi = WideToAnsiCv().Run(reinterpret_cast<const char*>(wide.data()),
                                                         wide.size() * sizeof(wchar_t), sizeof(wchar_t),
                                                         std::nullopt, wide.size() * 2);
    // A character encoded to bytes that read back as another would change
    // the text as surely as a '?'.
    if (ansi && AnsiToWide(*ansi) != wide)
        return std::nullopt;
    return ansi;
}

std::wstring Utf8ToWide(std::string_view utf8)
{
    return BytesToWide(*Utf8ToWideCv().Run(utf8.data(), utf8.size(), 1, WideBytes(kWideReplacement),
                                              utf8.size() * sizeof(wchar_t)));
}

std::string WideToUtf8(std::wstring_view wide)
{
    return *WideToUtf8Cv().Run(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t),
                               sizeof(wchar_t), "\xEF\xBF\xBD", wide.size() * 3);
}

bool IsWholeAnsi(std::string_view ansi)
{
    return WideToAnsi(AnsiToWide(ansi)) == ansi;
}

} // namespace codepage
