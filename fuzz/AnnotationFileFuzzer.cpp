// Reads a note file from arbitrary bytes; what was read must write and read back the same.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "images/annotations/AnnotationFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kez::AnnotationFileStatus status;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto notes = kez::AnnotationFile::parse(bytes, nullptr, status);
    const std::string written = kez::AnnotationFile::serialize(notes);
    kez::AnnotationFileStatus again;
    const auto reread = kez::AnnotationFile::parse(written, nullptr, again);
    if (again.damaged || kez::AnnotationFile::serialize(reread) != written)
        std::abort();
    return 0;
}
