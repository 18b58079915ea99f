// A stand-in for the outside trace library: each trace object delivers what
// it is told over one TCP connection to the endpoint given to Connect, so
// that a test can see every trace that the engine sends.
#include "TraceClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <new>

namespace {

class CGlimmetDouble final : public IDebugTrace {
public:
    void Trace(const char* text) override
    {
        if (fd_ >= 0 && text)
            send(fd_, text, std::strlen(text), MSG_NOSIGNAL);
    }

    void Connect(const char* host, unsigned short port) override
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        if (!host || inet_pton(AF_INET, host, &address.sin_addr) != 1)
            return;
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }

    void Release() override
    {
        if (fd_ >= 0)
            close(fd_);
        delete this;
    }

private:
    int fd_ = -1;
};

} // namespace

#ifndef GLIMMET_WITHOUT_EXPORT
extern "C" __attribute__((visibility("default"))) IDebugTrace* CreateGlimmet(int)
{
    return new (std::nothrow) CGlimmetDouble;
}
#endif
