// A fake MySQL server run as another local user (nobody, when started by
// root) on 127.0.0.1:<port>, appending what clients send to <record file>:
//   fake_mysql_listener <port> <record file> greeting|switch
// It serves until it is ended.
#include "FakeMySqlServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool BecomeNobody()
{
    if (getuid() != 0)
        return true;  // stays our user, in a process that is not the tunnel's all the same
    const passwd* nobody = getpwnam("nobody");
    return nobody && setgroups(0, nullptr) == 0 && setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const int record = open(argv[2], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (record < 0 || !BecomeNobody())
        return 1;
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(std::atoi(argv[1])));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 8) != 0)
        return 1;
    const ClearTextAsk ask = std::string(argv[3]) == "greeting" ? ClearTextAsk::InGreeting : ClearTextAsk::BySwitch;
    ServeFakeMySql(listener, ask, [record](std::string_view bytes) {
        if (write(record, bytes.data(), bytes.size()) < 0)
            std::perror("record");
    });
    return 0;
}
