#include "PrivateStack.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <mysql.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// A child not ready within a minute counts as failed to start.
constexpr auto kStartLimit = std::chrono::seconds(60);
// Passed to Terminate when stopping MariaDB.
constexpr auto kShutdownGrace = std::chrono::seconds(30);
constexpr unsigned short kSshPort = 9999;  // the tunnel always dials it

// A port nobody listens on now, chosen by the kernel.
unsigned short FreePort()
{
    // Binding to port 0 makes the kernel assign a port, which is read back and released for
    // mariadbd to bind later.
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(probe, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
    close(probe);
    return ntohs(address.sin_port);
}

bool Accepts(const std::string& host, unsigned short port)
{
    const int probe = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    // The host is a dotted IPv4 address, such as this stack's derived sshd address.
    inet_pton(AF_INET, host.c_str(), &address.sin_addr);
    const bool accepted = connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    return accepted;
}

template <class Ready>
void WaitUntil(const std::string& what, platform::ChildProcess& server, Ready ready)
{
    // Polls every 50 ms and throws as soon as the child has stopped running, rather than waiting
    // out the 60 seconds.
    const auto deadline = Clock::now() + kStartLimit;
    while (!ready()) {
        if (!server.Running() || Clock::now() > deadline)
            throw std::runtime_error("the private " + what + " did not come up");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Runs a program to its end; its standard output. The arguments are our own
// paths and fixed words.
std::string Output(const std::string& command)
{
    std::string output;
    // A command that cannot start or that exits with a nonzero status from pclose throws with the
    // command text.
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t read = fread(buffer, 1, sizeof buffer, pipe))
            output.append(buffer, read);
        if (pclose(pipe) == 0)
            return output;
    }
    throw std::runtime_error("failed: " + command);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Statements as root through the socket.
void Administer(const std::string& socketPath, const std::string& sql)
{
    // Root logs in through the socket with no password, as the install's socket authentication for
    // root allows; CLIENT_MULTI_STATEMENTS lets one call carry CREATE USER and GRANT together.
    MYSQL* admin = mysql_init(nullptr);
    const bool done = mysql_real_connect(admin, "localhost", "root", nullptr, nullptr, 0, socketPath.c_str(),
                                         CLIENT_MULTI_STATEMENTS) &&
                      mysql_query(admin, sql.c_str()) == 0;
    // The message is copied before mysql_close frees the handle that holds it.
    const std::string error = mysql_error(admin);
    mysql_close(admin);
    if (!done)
        throw std::runtime_error("private MariaDB: " + error);
}

bool Answers(const std::string& socketPath)
{
    MYSQL* admin = mysql_init(nullptr);
    // Serves as the readiness test: true once root can log in over the socket.
    const bool answered = mysql_real_connect(admin, "localhost", "root", nullptr, nullptr, 0, socketPath.c_str(), 0);
    mysql_close(admin);
    return answered;
}

} // namespace

PrivateStack::PrivateStack(const StackEnv& shared) : mysqlPort_(FreePort())
{
    const pid_t pid = getpid();
    // One address per process id (below 2^22), apart from the shared sshd's.
    sshAddress_ = "127." + std::to_string(86 + (pid >> 16)) + "." + std::to_string((pid >> 8) & 0xff) + "." +
                  std::to_string(pid & 0xff);
    const std::string installLog = folder_ / "install.log";
    // Its own temporary folder: two installs sharing /tmp have removed each other's temporary tables.
    std::filesystem::create_directory(folder_ / "tmp");
    try {
        Output("mariadb-install-db --no-defaults --user=root --datadir=" + folder_ / "data" + " --tmpdir=" +
               folder_ / "tmp" + " --auth-root-authentication-method=socket --skip-test-db >" + installLog +
               " 2>&1");
    } catch (const std::runtime_error& failure) {
        // The command's output went to install.log, so that log is appended to the message.
        throw std::runtime_error(failure.what() + std::string("\n") + ReadFile(installLog));
    }
    // MariaDB must be answering before Administer can connect to create the user.
    StartMariaDb();
    const std::string user = shared.Get("VORN_MYSQL_USER");
    const std::string password = shared.Get("VORN_MYSQL_PASSWORD");
    Administer(folder_ / "mysqld.sock", "CREATE USER '" + user + "'@'127.0.0.1' IDENTIFIED BY '" + password +
                                            "'; GRANT ALL PRIVILEGES ON *.* TO '" + user + "'@'127.0.0.1'");
    StartSshd(shared);
    // SSH user, password and database name come from the shared stack, while host, ports and
    // socket point here; the host key entry is the fingerprint that ssh-keygen -l prints as its
    // second field, which awk emits without a newline.
    env_ = StackEnv({{"VORN_SSH_HOST", sshAddress_},
                     {"VORN_SSH_PORT", std::to_string(kSshPort)},
                     {"VORN_SSH_USER", shared.Get("VORN_SSH_USER")},
                     {"VORN_SSH_PASSWORD", shared.Get("VORN_SSH_PASSWORD")},
                     {"VORN_SSH_HOSTKEY", Output("ssh-keygen -l -E sha256 -f " + folder_ / "host_ed25519.pub" +
                                                 " | awk '{printf \"%s\", $2}'")},
                     {"VORN_MYSQL_PORT", std::to_string(mysqlPort_)},
                     {"VORN_MYSQL_USER", user},
                     {"VORN_MYSQL_PASSWORD", password},
                     {"VORN_MYSQL_DB", shared.Get("VORN_MYSQL_DB")},
                     {"VORN_MYSQL_SOCKET", folder_ / "mysqld.sock"}});
}

PrivateStack::~PrivateStack()
{
    // sshd is ended first, then MariaDB, which gets up to kShutdownGrace.
    sshd_.Terminate();
    mariadb_.Terminate(kShutdownGrace);
}

void PrivateStack::StartMariaDb()
{
    const std::vector<std::string> argv = {"mariadbd",
                                           "--no-defaults",
                                           "--user=root",
                                           "--datadir=" + folder_ / "data",
                                           "--tmpdir=" + folder_ / "tmp",
                                           "--socket=" + folder_ / "mysqld.sock",
                                           "--port=" + std::to_string(mysqlPort_),
                                           "--bind-address=127.0.0.1",
                                           "--pid-file=" + folder_ / "mariadbd.pid",
                                           "--log-error=" + folder_ / "mariadbd.log",
                                           "--skip-name-resolve",
                                           "--skip-log-bin",
                                           "--innodb-buffer-pool-size=32M",
                                           "--innodb-flush-log-at-trx-commit=2"};
    // What it says before its log is open goes there too.
    const int log = open((folder_ / "mariadbd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    platform::ChildProcess::Options options;
    // Anything MariaDB writes before its error log opens goes to mariadbd.out, opened for append
    // so output from earlier starts is kept.
    options.errorFd = log;
    const int error = mariadb_.Spawn("/usr/sbin/mariadbd", argv, options);
    // The parent's copy of the log descriptor is closed once the child has been handed it.
    close(log);
    if (error != 0)
        throw std::runtime_error("mariadbd did not start");
    // Ready when root can log in through the socket, not merely when the port opens.
    WaitUntil("MariaDB", mariadb_, [&] { return Answers(folder_ / "mysqld.sock"); });
}

void PrivateStack::StopMariaDb()
{
    // Lets a test take the database down while sshd keeps running.
    mariadb_.Terminate(kShutdownGrace);
}

void PrivateStack::StartSshd(const StackEnv& shared)
{
    // A fresh ed25519 host key with an empty passphrase for each stack; its public half yields
    // VORN_SSH_HOSTKEY.
    Output("ssh-keygen -q -t ed25519 -N '' -f " + folder_ / "host_ed25519");
    // Password logins only, and only for the shared SSH user; local forwarding is limited to this
    // stack's MariaDB port, with no terminal, agent or X11 forwarding.
    std::ofstream(folder_ / "sshd_config") << "ListenAddress " << sshAddress_ << ":" << kSshPort << "\n"
                                           << "HostKey " << folder_ / "host_ed25519" << "\n"
                                           << "PidFile none\nUsePAM no\nPasswordAuthentication yes\n"
                                           << "KbdInteractiveAuthentication no\nPubkeyAuthentication no\n"
                                           << "PermitRootLogin no\nAllowUsers " << shared.Get("VORN_SSH_USER")
                                           << "\nAllowTcpForwarding local\nPermitOpen 127.0.0.1:" << mysqlPort_
                                           << "\nAllowAgentForwarding no\nX11Forwarding no\nPermitTTY no\n"
                                           << "MaxStartups 100:30:200\nLogLevel VERBOSE\n";
    // sshd runs in the foreground with -D and logs to stderr with -e, so this truncated file holds
    // the log that SshLogins reads.
    const int log = open((folder_ / "sshd.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    platform::ChildProcess::Options options;
    options.errorFd = log;
    const int error = sshd_.Spawn("/usr/sbin/sshd", {"/usr/sbin/sshd", "-D", "-e", "-f", folder_ / "sshd_config"}, options);
    close(log);
    if (error != 0)
        throw std::runtime_error("sshd did not start");
    // Ready when the derived address accepts on port 9999.
    WaitUntil("sshd", sshd_, [&] { return Accepts(sshAddress_, kSshPort); });
}

int PrivateStack::SshLogins() const
{
    const std::string log = ReadFile(folder_ / "sshd.log");
    int logins = 0;
    // Each later search starts one past the previous hit, so every "Accepted password for" line is
    // counted once.
    for (size_t at = log.find("Accepted password for"); at != std::string::npos;
         at = log.find("Accepted password for", at + 1))
        ++logins;
    return logins;
}
