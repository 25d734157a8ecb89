/*
 * Shows RTF from a string, a resource or a file in a rich-edit control. Each public route first
 * gathers its text into one string and hands it to streamIn, which lets the control pull the bytes
 * through the readChunk callback until the source runs dry. The streaming state lives on
 * streamIn's stack, so it must not be kept beyond that call.
 */
#include "shell/owncontrols/ARichEditCtrl.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/framework/WinApp.h"
#include "platform/os/MessageBox.h"
#include "platform/os/Paths.h"
#include "platform/resources/Modules.h"

namespace kez {

namespace {

// A view, not a copy: the string given to streamIn must outlive the streaming. The offset never
// passes the end of the text, so the subtraction in readChunk cannot wrap.
struct StreamSource {
    std::string_view text;
    size_t offset = 0;
};

DWORD readChunk(DWORD_PTR cookie, BYTE* buffer, LONG size, LONG* read)
{
    auto* source = reinterpret_cast<StreamSource*>(cookie);
    // Takes the smaller of the room and the rest, a negative room counting as 0. With a buffer of
    // 4096, a text of 10000 bytes goes out as 4096, 4096 and 1808.
    size_t n = std::min(static_cast<size_t>(std::max(size, LONG{0})), source->text.size() - source->offset);
    std::memcpy(buffer, source->text.data() + source->offset, n);
    source->offset += n;
    *read = static_cast<LONG>(n);
    // Zero lets the streaming go on; the end is told by a chunk of 0 bytes.
    return 0;
}

}  // namespace

ARichEditCtrl::ARichEditCtrl()
{
    static const bool loaded = LoadRichEdit();
    (void)loaded;
}

void ARichEditCtrl::streamIn(const std::string& text)
{
    StreamSource source{text};
    EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&source), 0, readChunk};
    StreamIn(static_cast<int>(SF_RTF), stream);
    if (stream.dwError != 0)
        AfxMessageBox(kRichTextStreamMessage, MB_ICONERROR | MB_HELP, kRichTextStreamHelp);
    else
        SetReadOnly(TRUE);
    SendMessage(WM_VSCROLL, SB_TOP);
}

void ARichEditCtrl::setText(const std::string& text)
{
    streamIn(text);
    SetReadOnly(TRUE);
}

std::string ARichEditCtrl::loadResourceText(const std::string& name) const
{
    auto bytes = platform::ResourceModules::find(AfxGetResourceHandle(),
                                                 platform::ResourceId(resourceType_),
                                                 platform::ResourceId(name));
    if (!bytes)
        return {};
    // Up to the first zero, as a zero-terminated copy would read.
    return std::string(bytes->substr(0, bytes->find('\0')));
}

void ARichEditCtrl::showResource(const std::string& name)
{
    streamIn(loadResourceText(name));
    SetReadOnly(TRUE);
}

void ARichEditCtrl::showFile(const std::string& path)
{
    std::FILE* file = platform::openFile(path, "rb");
    if (!file)
        return;
    std::string text;
    char buffer[4096];
    size_t n;
    // A short count is still appended; only a read of nothing ends the loop, so an empty file
    // streams an empty text.
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    streamIn(text);
}

}  // namespace kez
