#include "tools/sample/SampleFiles.h"
#include "platform/os/ByteCodec.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace kez::sample {

namespace {

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

bool sameName(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

std::vector<SampleRegistry::Value>& SampleRegistry::key(const std::string& keyPath)
{
    for (auto& [path, values] : keys_)
        if (sameName(path, keyPath))
            return values;
    keys_.emplace_back(keyPath, std::vector<Value>{});
    return keys_.back().second;
}

void SampleRegistry::setString(const std::string& keyPath, const std::string& name,
                               const std::string& value)
{
    key(keyPath).push_back({name, quoted(value)});
}

void SampleRegistry::setDword(const std::string& keyPath, const std::string& name,
                              std::uint32_t value)
{
    char buffer[20];
    std::snprintf(buffer, sizeof buffer, "dword:%08x", value);
    key(keyPath).push_back({name, buffer});
}

std::string SampleRegistry::text() const
{
    std::string out = "Windows Registry Editor Version 5.00\r\n";
    for (const auto& [path, values] : keys_) {
        out += "\r\n[" + path + "]\r\n";
        for (const auto& v : values)
            out += (v.name.empty() ? std::string("@") : quoted(v.name)) + "=" + v.encoded + "\r\n";
    }
    return out;
}

void SampleRegistry::write(const std::string& hostPath) const { writeFile(hostPath, text()); }

void SampleIni::set(const std::string& section, const std::string& key, const std::string& value)
{
    for (auto& [name, entries] : sections_) {
        if (!sameName(name, section))
            continue;
        for (auto& entry : entries)
            if (sameName(entry.first, key)) {
                entry.second = value;
                return;
            }
        entries.emplace_back(key, value);
        return;
    }
    sections_.push_back({section, {{key, value}}});
}

std::string SampleIni::text() const
{
    std::string out;
    for (const auto& [name, entries] : sections_) {
        if (!out.empty())
            out += "\r\n";
        out += "[" + name + "]\r\n";
        for (const auto& [key, value] : entries)
            out += key + "=" + value + "\r\n";
    }
    return out;
}

void SampleIni::write(const std::string& hostPath) const { writeFile(hostPath, text()); }

void TaggedValueWriter::addRaw(std::int32_t type, std::int16_t id, const std::string& data)
{
    platform::appendLE32(bytes_, static_cast<std::uint32_t>(type));
    platform::appendLE32(bytes_, static_cast<std::uint32_t>(static_cast<std::int32_t>(id)));
    platform::appendLE32(bytes_, static_cast<std::uint32_t>(data.size()));
    bytes_ += data.empty() ? std::string("0000") : data;
}

void TaggedValueWriter::addByte(std::int16_t id, std::uint8_t value)
{
    addRaw(2, id, std::string(1, static_cast<char>(value)));
}

void TaggedValueWriter::addShort(std::int16_t id, std::int16_t value)
{
    std::string data;
    platform::appendLE16(data, static_cast<std::uint16_t>(value));
    addRaw(4, id, data);
}

void TaggedValueWriter::addInt(std::int16_t id, std::int32_t value)
{
    std::string data;
    platform::appendLE32(data, static_cast<std::uint32_t>(value));
    addRaw(6, id, data);
}

void TaggedValueWriter::addString(std::int16_t id, const std::string& value)
{
    addRaw(8, id, value + std::string(1, '\0'));
}

void writeFile(const std::string& hostPath, const std::string& bytes)
{
    std::filesystem::path path(hostPath);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + hostPath);
}

void makeFolders(const std::string& hostPath) { std::filesystem::create_directories(hostPath); }

}  // namespace kez::sample
