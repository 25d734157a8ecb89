// Request bytes, received in pieces, through the HTTP server's request parser and answer: every
// request is refused or answered with a well-formed HTTP/1.0 answer whose length is right.
// The first byte chooses the size of the pieces.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "shopserver/http/HTTPProtocol.h"
#include "shopserver/http/WebFiles.h"

namespace {

// An installation folder with a page, an image and a settings file, made once.
std::shared_ptr<const kez::WebFiles> webFiles()
{
    static std::shared_ptr<const kez::WebFiles> files = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kez-fuzz-http-XXXXXX").string();
        std::string folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
        std::filesystem::create_directories(folder + "/html");
        std::ofstream(folder + "/html/page.htm") << "<html>page</html>";
        std::ofstream(folder + "/html/a.gif") << "GIF89a";
        std::ofstream(folder + "/kez.ini") << "[rUvir]\nHTTPPort=0\n";
        static const std::string remove = folder;
        std::atexit([] { std::filesystem::remove_all(remove); });
        return std::make_shared<const kez::WebFiles>(folder, std::vector<std::string>{},
                                                     std::vector<std::string>{folder + "/kez.ini"});
    }();
    return files;
}

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t pieceSize = data[0] + 1u;
    std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    kez::HTTPProtocol protocol(
        [](const std::string& path, kez::HTTPPage& page) {
            if (path.find("FAIL") != std::string::npos)
                throw std::runtime_error("page failed");
            if (path.size() % 2)
                page.body = "<p>" + path + "</p>";
            else if (path.size() % 3 == 0)
                page.status = 404;
        },
        webFiles());
    auto received = kez::HTTPProtocol::Received::NeedMore;
    while (!input.empty() && received == kez::HTTPProtocol::Received::NeedMore) {
        size_t n = std::min(pieceSize, input.size());
        received = protocol.addReceived(input.substr(0, n));
        input.remove_prefix(n);
    }
    if (received == kez::HTTPProtocol::Received::TooLarge || !protocol.isComplete())
        return 0;
    std::string_view response = protocol.response();
    check(response.substr(0, 9) == "HTTP/1.0 ");
    size_t end = response.find("\r\n\r\n");
    check(end != std::string_view::npos);
    size_t length = response.find("Content-Length: ");
    check(length != std::string_view::npos && length < end);
    size_t declared = std::strtoul(std::string(response.substr(length + 16, 20)).c_str(), nullptr, 10);
    size_t body = response.size() - end - 4 + static_cast<size_t>(protocol.fileBytes());
    check(protocol.method() == kez::HTTPProtocol::Head ? body == 0 : body == declared);
    return 0;
}
