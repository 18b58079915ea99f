/*
 * Compresses a whole buffer into one gzip member with a single deflate call at zlib's default
 * level, throwing std::runtime_error if zlib cannot start or cannot finish.
 */
#include "Gzip.h"

#include <zlib.h>

#include <stdexcept>

namespace searchsim {

std::string Gzip(std::string_view data)
{
    z_stream stream{};
    constexpr int kGzipWindow = 15 + 16; // 16 asks zlib for a gzip wrapper
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    // deflateBound is asked after deflateInit2, so it counts the gzip header and trailer; a buffer
    // this size lets one Z_FINISH call write everything.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&stream, Z_FINISH);
    // total_out is what deflate actually wrote; the unused rest of the bound is cut off before the
    // error check, and deflateEnd runs on both paths.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (rc != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

} // namespace searchsim
