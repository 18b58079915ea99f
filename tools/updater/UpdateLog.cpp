#include "UpdateLog.h"

#include "RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace {

std::string Escaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && c != '\\') {
            escaped += c;
            continue;
        }
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", byte);
        escaped += code;
    }
    return escaped;
}

} // namespace

void AppendToLog(const std::string& folder, std::string_view line)
{
    const RegularFile log(folder + "/Novarel.log", O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!log.IsOpen())
        return;
    const std::string text = Escaped(line) + "\n";
    [[maybe_unused]] const ssize_t written = write(log.Fd(), text.data(), text.size());
}
