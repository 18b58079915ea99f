#include "Signing.h"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <stdexcept>

// The maker's signing tool for update manifests:
//   vornsign keygen <secret key file> <public key file>
//   vornsign sign <secret key file> <manifest>      writes <manifest>.sig
// The public key file holds what the build's VORN_UPDATE_PUBLIC_KEY takes.
namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes a new file with the given mode; an existing file is never replaced,
// so a key cannot be overwritten by mistake.
void WriteNewFile(const std::string& path, const std::string& text, mode_t mode)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0)
        throw std::runtime_error("cannot create " + path + " (it must not exist yet)");
    const std::string line = text + "\n";
    const bool written = write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    close(fd);
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

int Usage()
{
    std::cerr << "usage: vornsign keygen <secret key file> <public key file>\n"
                 "       vornsign sign <secret key file> <manifest>\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
        return Usage();
    const std::string command = argv[1];
    try {
        if (command == "keygen") {
            const SigningKeys keys = MakeSigningKeys();
            WriteNewFile(argv[2], keys.secretKey, 0600);
            WriteNewFile(argv[3], keys.publicKey, 0644);
        } else if (command == "sign") {
            const std::string manifest = argv[3];
            const std::string signature = SignManifest(ReadFile(manifest), ReadFile(argv[2]));
            std::ofstream out(manifest + ".sig", std::ios::binary | std::ios::trunc);
            if (!(out << signature << '\n').flush())
                throw std::runtime_error("cannot write " + manifest + ".sig");
        } else {
            return Usage();
        }
    } catch (const std::exception& error) {
        std::cerr << "vornsign: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
