/*
 * Writes the sample figures into a temporary directory, then loads each one by name and checks the
 * depth, size and resolution it decodes to.
 */
#include <gtest/gtest.h>

#include "images/library/BrimoltImage.h"
#include "tests/support/TempDir.h"
#include "tools/sample/SampleImages.h"

namespace {

using namespace kez;

TEST(SampleImagesTest, EveryFigureDecodesWithItsCodec)
{
    test::TempDir dir;
    sample::SampleInstallation installation(dir.path());
    sample::writeSampleImages(installation);
    struct Case {
        const char* file;
        int bits;
        long width, height, resolution;
    };
    // Sizes are those of the decoded image, padding included. The 128 rows of photo.jpg are 4 *
    // 32, in step with the JPEG codec test, where 24 rows come back as 32.
    const Case cases[] = {
        {"wiring.arith", 1, 800, 600, 200},   {"callouts.aritht", 1, 640, 480, 300},
        {"connector.legacy", 1, 512, 384, 200}, {"harness.brac", 8, 480, 320, 200},
        {"figure.gif", 8, 240, 320, 300},     {"figure.png", 8, 240, 320, 300},
        {"photo.png", 24, 160, 120, 300},     {"photo.jpg", 24, 160, 128, 300},
    };
    for (const Case& c : cases) {
        BrimoltImage image(installation.file(std::string("images/") + c.file));
        const tagHybridImage* r = image;
        EXPECT_EQ(r->header.biBitCount, c.bits) << c.file;
        EXPECT_EQ(image.width(), c.width) << c.file;
        EXPECT_EQ(image.height(), c.height) << c.file;
        EXPECT_EQ(image.resolution(), c.resolution) << c.file;
    }
    // Text records come along with the pixels of this file, so they are counted on the loaded
    // image.
    EXPECT_EQ(BrimoltImage(installation.file("images/callouts.aritht")).textRecs().size(), 3u);
}

}  // namespace
