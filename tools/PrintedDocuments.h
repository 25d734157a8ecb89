#pragma once
// What the printing tools share: the PDF documents a printer's spool folder holds, so that a tool
// can name the ones its printout added.

#include <filesystem>
#include <set>
#include <string>
#include <system_error>

namespace kez::tools {

inline std::set<std::string> documentsIn(const std::string& folder)
{
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".pdf")
            names.insert(entry.path().string());
    return names;
}

}  // namespace kez::tools
