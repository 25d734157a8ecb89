// kezsample DIR: writes a complete sample installation into DIR.

#include <cstdio>
#include <exception>

#include "tools/sample/SampleInstallation.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: kezsample DIR\n");
        return 2;
    }
    try {
        kez::sample::writeSampleInstallation(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kezsample: %s\n", e.what());
        return 1;
    }
    kez::sample::SampleInstallation installation(argv[1]);
    std::printf("Sample installation written to %s\n", installation.root.c_str());
    std::printf("Use it with: . %s\n", installation.file("env.sh").c_str());
    return 0;
}
