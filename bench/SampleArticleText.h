#pragma once
// Article text for benchmarks: the sample articles in ISO article text, one after the other,
// repeated up to a size and cut after a line.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tools/sample/SampleArticles.h"
#include "tools/sample/SampleInstallation.h"

namespace kez::bench {

inline std::string sampleArticleText(size_t size)
{
    static const std::string articles = [] {
        auto folder = std::filesystem::temp_directory_path() /
                      ("kez-bench-articles-" + std::to_string(::getpid()));
        kez::sample::SampleInstallation installation(folder.string());
        kez::sample::writeSampleArticles(installation);
        std::string all;
        for (const char* name : {"engine-oil.iso", "front-brake-pads.iso", "lean-condition.iso"}) {
            std::ifstream in(installation.file(std::string("articles/") + name), std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            all += bytes.str() + "\n";
        }
        std::filesystem::remove_all(folder);
        return all;
    }();
    std::string text;
    while (text.size() < size)
        text += articles;
    return text.substr(0, text.rfind('\n', size) + 1);
}

}  // namespace kez::bench
