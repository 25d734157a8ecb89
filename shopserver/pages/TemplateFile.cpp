#include "shopserver/pages/TemplateFile.h"

#include <cstdio>
#include <memory>

#include "platform/os/Paths.h"

namespace kez {

bool TemplateFile::load(const std::string& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openFile(path, "rb"),
                                                         std::fclose);
    if (!file)
        return false;
    std::string bytes;
    char buffer[8192];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, file.get()))
        bytes.append(buffer, n);
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        size_t lineEnd = end > start && bytes[end - 1] == '\r' ? end - 1 : end;
        text_.append(bytes, start, lineEnd - start);
        text_ += '\n';
        start = end + 1;
    }
    return true;
}

void TemplateFile::substitute(const std::string& tag, const char* value)
{
    substituteString(tag, value ? value : "");
}

void TemplateFile::substituteString(const std::string& tag, const std::string& value)
{
    for (auto& pending : substitutions_)
        if (pending.tag == tag) {
            pending.value = value;
            return;
        }
    substitutions_.push_back({tag, value});
}

std::string TemplateFile::text()
{
    for (const auto& [tag, value] : substitutions_) {
        if (tag.empty())
            continue;
        std::string result;
        size_t from = 0;
        for (size_t at; (at = text_.find(tag, from)) != std::string::npos; from = at + tag.size()) {
            result.append(text_, from, at - from);
            result += value;
        }
        result.append(text_, from, std::string::npos);
        text_ = std::move(result);
    }
    substitutions_.clear();
    return text_;
}

}  // namespace kez
