// The client's photos: only pictures are written, each into a new file of the run's own folder.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "vehicleserver/client/PhotoFolder.h"

namespace kez::client {
namespace {

TEST(PhotoFolderTest, OnlyPicturesAreWrittenIntoNewFiles)
{
    std::string folder;
    {
        PhotoFolder photos;
        folder = photos.path();
        ASSERT_FALSE(folder.empty());
        struct stat status {};
        ASSERT_EQ(::stat(folder.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0700u);

        const std::string jpeg("\xFF\xD8\xFF\xE0jfif", 8);
        const struct {
            std::string bytes;
            std::string name;  // empty: refused
        } cases[] = {
            {jpeg, "rUvirImage1.jpg"},
            {"GIF89a....", "rUvirImage2.gif"},
            {std::string("\x89PNG\r\n\x1A\n....", 12), "rUvirImage3.png"},
            {"#!/bin/sh\nrm -rf ~\n", ""},
            {"", ""},
        };
        int number = 0;
        for (const auto& c : cases) {
            std::string saved = photos.save(++number, c.bytes);
            EXPECT_EQ(saved.empty() ? "" : std::filesystem::path(saved).filename().string(),
                      c.name);
            if (!saved.empty()) {
                std::ifstream in(saved, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.bytes);
            }
        }
        // A file already there is never replaced, nor followed when it is a link.
        std::filesystem::create_symlink("/etc/passwd", folder + "/rUvirImage9.jpg");
        EXPECT_EQ(photos.save(9, jpeg), "");
        EXPECT_EQ(photos.save(1, jpeg), "");
    }
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace kez::client
