#pragma once
// Writers of the outside formats the system reads: the sample-data writer builds test fixtures
// and the sample installation with them. Each writer is written from the format, apart from the
// reader it feeds, so that the two can be held side by side.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kez::sample {

// A registry hive file ("Windows Registry Editor Version 5.00").
class SampleRegistry {
public:
    void setString(const std::string& keyPath, const std::string& name, const std::string& value);
    void setDword(const std::string& keyPath, const std::string& name, std::uint32_t value);
    std::string text() const;
    void write(const std::string& hostPath) const;

private:
    struct Value {
        std::string name;
        std::string encoded;  // what follows "=" in the file
    };
    std::vector<std::pair<std::string, std::vector<Value>>> keys_;
    std::vector<Value>& key(const std::string& keyPath);
};

// A profile (INI) file, sections and keys in the order given.
class SampleIni {
public:
    void set(const std::string& section, const std::string& key, const std::string& value);
    std::string text() const;
    void write(const std::string& hostPath) const;

private:
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> sections_;
};

// Tagged values: type, id and length as little-endian words, then the data ("0000" for none).
class TaggedValueWriter {
public:
    void addByte(std::int16_t id, std::uint8_t value);
    void addShort(std::int16_t id, std::int16_t value);
    void addInt(std::int16_t id, std::int32_t value);
    void addString(std::int16_t id, const std::string& value);
    void addRaw(std::int32_t type, std::int16_t id, const std::string& data);
    const std::string& bytes() const { return bytes_; }

private:
    std::string bytes_;
};

void writeFile(const std::string& hostPath, const std::string& bytes);
void makeFolders(const std::string& hostPath);

}  // namespace kez::sample
