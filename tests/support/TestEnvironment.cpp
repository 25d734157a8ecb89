// Every test program runs against a registry hive, a Windows folder and a COM runtime folder of
// its own, and answers message boxes without printing them.

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/os/MessageBox.h"
#include "tests/support/TempDir.h"

namespace {

class TestEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        root_ = std::make_unique<kez::test::TempDir>();
        std::filesystem::create_directories(root_->file("windows"));
        ::setenv("KEZ_REGISTRY", root_->file("registry.reg").c_str(), 1);
        ::setenv("KEZ_WINDIR", root_->file("windows").c_str(), 1);
        ::setenv("KEZ_COM_RUNTIME_DIR", root_->file("com").c_str(), 1);
        platform::MessageBoxes::setQuiet(true);
    }
    void TearDown() override { root_.reset(); }

private:
    std::unique_ptr<kez::test::TempDir> root_;
};

[[maybe_unused]] auto* const environment =
    ::testing::AddGlobalTestEnvironment(new TestEnvironment);

}  // namespace
