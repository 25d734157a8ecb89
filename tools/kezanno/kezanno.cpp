// kezanno FILE: lists the notes of a note file (".ano"), one block per note in file order.
// Exit 0 when the file reads whole, 1 when it is damaged (the notes before the fault are
// listed), empty or cannot be read, 2 for a wrong command line.

#include <cstdio>
#include <string>

#include "images/annotations/AnnotationFile.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/CodePage.h"
#include "tools/ToolArguments.h"

namespace {

constexpr const char* kUsage = "usage: kezanno FILE\n";

// The stored texts are code page 1252; the date keeps no newline here.
std::string shown(const std::string& text)
{
    std::string out = platform::cp1252ToUtf8(text);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

void list(const kez::Annotation& note, int number)
{
    if (note.kind() == kez::Annotation::kImage) {
        const auto& at = static_cast<const kez::ImageAnnotation&>(note);
        std::printf("%d. image note: piece %d at (%d, %d)\n", number, at.piece(), at.x(), at.y());
    } else {
        std::printf("%d. article note: text offset %d\n", number,
                    static_cast<const kez::ArticleAnnotation&>(note).textOffset());
    }
    std::printf("   key: %s\n   date: %s\n   feature type: %d, IT id: %d, node id: %d, "
                "extra id: %d, time stamp: %d\n   component: %s\n   note: %s\n",
                shown(note.keyText).c_str(), shown(note.date).c_str(), note.featureType,
                note.itId, note.nodeId, note.extraId, note.timeStamp,
                shown(note.componentName).c_str(), shown(note.note).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace kez::tools;
    if (wantsHelp(argc, argv))
        return printHelp(kUsage);
    if (argc != 2 || isOption(argv[1]))
        return usageError(kUsage);
    std::string bytes;
    if (!platform::readWholeFile(argv[1], bytes)) {
        std::fprintf(stderr, "kezanno: %s cannot be read\n", argv[1]);
        return 1;
    }
    kez::AnnotationFileStatus status;
    if (bytes.empty()) {
        std::fprintf(stderr, "kezanno: %s is empty: it holds no note file\n", argv[1]);
        return 1;
    }
    const auto notes = kez::AnnotationFile::parse(bytes, nullptr, status);
    std::printf("%s: %zu note%s\n", argv[1], notes.size(), notes.size() == 1 ? "" : "s");
    int number = 0;
    for (const auto& note : notes)
        list(*note, ++number);
    if (status.damaged) {
        std::fprintf(stderr, "kezanno: %s is damaged: %s\n", argv[1], status.fault.c_str());
        return 1;
    }
    return 0;
}
