#pragma once
// The program's own folders by kind, named by the settings section "Directories" with defaults
// below the base folder (the working folder, which start-up makes the installation folder).

#include <optional>
#include <string>

namespace kez {

enum DataFolderKind {
    EstimateFolder = 0,
    AnnotationFolder = 1,
    CacheFolder = 2,
    CustomItemsFolder = 4,
    LocalDataFolder = 5,
};

// The folder of a kind, created when missing; empty for a kind without a folder.
std::string dataDirectory(int kind);
// The folder of a kind as the settings name it, or its default below `base`; nothing is created.
// Empty for a kind without a folder.
std::string dataDirectoryName(int kind, const std::string& base);
// The kind's folder, a '\' unless it ends in one, and the name; std::invalid_argument for a kind
// without a folder.
std::string dataFilePath(int kind, const std::string& fileName);
// Stores a folder for the kind in "Directories"; a kind without a folder writes nothing. False
// when the settings could not be written.
bool setDataDirectory(int kind, const std::string& folder);

// The installation folder that the registry names (value "Path" of the installation key): "."
// when the key holds no folder; nothing when the key cannot be opened.
std::optional<std::string> installationFolder();

// The base folder (the working folder when first needed). Tests and tools may set it.
std::string dataBaseFolder();
void setDataBaseFolder(const std::string& folder);

}  // namespace kez
