/*
 * Inflates a compressed buffer with zlib, growing the output in steps and capping its size.
 */
#include "Gunzip.h"

#include <zlib.h>

#include <algorithm>

namespace {

// zlib's largest window (15) plus 32, which asks inflateInit2 to detect a gzip or zlib header by
// itself.
constexpr int kAutoDetectHeader = 15 + 32;
constexpr std::size_t kOutputStep = 256 * 1024;

} // namespace

bool Gunzip(std::string_view in, std::string& out, std::size_t maxOutput)
{
    if (in.empty())
        return false;
    z_stream stream{};
    if (inflateInit2(&stream, kAutoDetectHeader) != Z_OK)
        return false;
    const std::string input(in);  // `in` may be the very text `out` holds
    out.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        // Growth stops at maxOutput+1 bytes, one past the limit, which is enough to detect an
        // overflow. With maxOutput 100 the step is 101, and 101 bytes out gives Z_MEM_ERROR.
        const std::size_t step = std::min(kOutputStep, maxOutput + 1 - out.size());
        const std::size_t before = out.size();
        out.resize(before + step);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = static_cast<uInt>(step);
        rc = inflate(&stream, Z_NO_FLUSH);
        out.resize(before + step - stream.avail_out);
        if (out.size() > maxOutput)
            rc = Z_MEM_ERROR;
        else if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            rc = Z_BUF_ERROR;  // all input used and the stream did not end: cut short
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END;
}
