/*
 * Opens Novarel.log through RegularFile for each line, escapes the line and appends it with one
 * write. Every failure is ignored.
 */
#include "UpdateLog.h"

#include "RefusedUpdate.h"
#include "RegularFile.h"

#include <fcntl.h>
#include <unistd.h>

void AppendToLog(const std::string& folder, std::string_view line)
{
    const RegularFile log(folder + "/Novarel.log", O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (!log.IsOpen())
        return;
    const std::string text = PrintableAscii(line) + "\n";
    // With O_APPEND, each line goes to the end of the file as it is at the moment of writing.
    [[maybe_unused]] const ssize_t written = write(log.Fd(), text.data(), text.size());
}
