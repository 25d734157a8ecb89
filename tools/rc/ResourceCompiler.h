#pragma once
// The resource compiler: a subset of the Windows resource-script language compiled into the
// entries of a resource pack. Statements: LANGUAGE, STRINGTABLE, DIALOG and DIALOGEX (with
// CONTROL and the control statements LTEXT, CTEXT, RTEXT, PUSHBUTTON, DEFPUSHBUTTON, CHECKBOX,
// AUTOCHECKBOX, RADIOBUTTON, AUTORADIOBUTTON, STATE3, AUTO3STATE, GROUPBOX, PUSHBOX, EDITTEXT,
// LISTBOX, COMBOBOX, SCROLLBAR, ICON), MENU and MENUEX, ACCELERATORS, BITMAP, ICON and CURSOR
// from .bmp, .ico and .cur files, VERSIONINFO, HTML, RCDATA and other types given by name (RTF,
// ...) from files or inline data. Ids come from #define headers. Errors name the file and line.

#include <set>
#include <string>
#include <vector>

#include "platform/resources/ResourceFile.h"
#include "tools/rc/Preprocessor.h"

namespace kez::rc {

class ResourceCompiler {
public:
    explicit ResourceCompiler(std::vector<std::string> includeFolders = {});

    // The resources of a script; throws CompileError.
    std::vector<platform::ResourceEntry> compile(const std::string& scriptPath);

    // The files the last compilation read (the script, its headers, images and data files).
    const std::set<std::string>& dependencies() const { return dependencies_; }

private:
    std::vector<std::string> includeFolders_;
    std::set<std::string> dependencies_;
};

}  // namespace kez::rc
