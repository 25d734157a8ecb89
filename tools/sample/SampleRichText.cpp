/*
 * Builds the sample's rich-text documents as strings and writes them into the installation. The
 * terms exist in two forms, RTF and plain text, which share their numbered clauses but spell out
 * heading and table separately, so a change of wording has to be made in both. The tip file joins
 * a text head, a table of offsets and the tips themselves, with the offsets worked out while the
 * tips are being collected.
 */
#include "tools/sample/SampleRichText.h"

#include <cstdint>

#include "platform/os/ByteCodec.h"

namespace kez::sample {

namespace {

// One clause: its RTF and its plain text.
struct Clause {
    std::string rtf;
    std::string text;
};

// Both forms sit side by side to stay in step: \tab becomes a tab and \par a CR LF. The first
// space after a control word ends that word, so "\b0  before" needs two for one to show.
Clause clause(int number)
{
    std::string n = std::to_string(number);
    return {"\\pard\\sb120\\sa60\\li360\\fi-360\\f1\\fs20 " + n +
                ".\\tab The customer agrees to the \\b estimate\\b0  before any work starts; "
                "parts are charged at \\i list price\\i0  unless agreed otherwise, and labour "
                "by the \\ul flat-rate manual\\ul0 .\\par\n",
            n + ".\tThe customer agrees to the estimate before any work starts; parts are "
                "charged at list price unless agreed otherwise, and labour by the flat-rate "
                "manual.\r\n"};
}

}  // namespace

std::string sampleTermsRtf(int repeat)
{
    std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033"
        "{\\fonttbl{\\f0\\fswiss\\fprq2\\fcharset0 Arial;}{\\f1\\froman\\fprq2\\fcharset0 Times "
        "New Roman;}"
        "{\\f2\\fmodern\\fprq1\\fcharset0 Courier New;}}\n"
        "{\\colortbl ;\\red192\\green0\\blue0;\\red0\\green0\\blue128;}\n"
        "{\\stylesheet{ Normal;}{\\s1 heading 1;}}\n"
        "{\\*\\generator Msftedit 5.41.15.1507;}{\\info{\\title Terms}{\\author Shop}}\n"
        "\\viewkind4\\uc1\\pard\\qc\\sa200\\cf2\\b\\f0\\fs32 Terms and Conditions\\cf0\\b0\\par\n"
        "\\pard\\sa120\\f1\\fs22 These terms apply to every repair order of the shop "
        "\\'93Main Street Motors\\'94. Prices include tax at 8\\'bd%.\\par\n";
    for (int i = 1; i <= repeat; ++i)
        rtf += clause(i).rtf;
    rtf += "\\pard\\tx2880\\tx5040\\f2\\fs18 Item\\tab Hours\\tab Rate\\par\n"
           "Brake pads\\tab 1.5\\tab 95.00\\par\n"
           "\\pard\\qr\\cf1\\f0\\fs20 Signed: \\u8364?ppr.\\cf0\\par\n"
           "}\n";
    return rtf;
}

std::string sampleTermsText(int repeat)
{
    std::string text = "Terms and Conditions\r\n"
                       "These terms apply to every repair order of the shop \x93Main Street "
                       "Motors\x94. Prices include tax at 8\xbd%.\r\n";
    for (int i = 1; i <= repeat; ++i)
        text += clause(i).text;
    text += "Item\tHours\tRate\r\nBrake pads\t1.5\t95.00\r\nSigned: \x80ppr.\r\n";
    return text;
}

std::string sampleTipFile(const std::string& installTip, const std::vector<std::string>& tips)
{
    const std::string head = "Brimolt tips\nversion 2\n" + std::to_string(tips.size()) + "\n";
    // Offsets count from the start of the file: after the head come two fixed offsets (8 bytes)
    // and 4 bytes a tip. With three tips the head is 25 bytes, so the first text lies at 45.
    const size_t bodyStart = head.size() + 8 + 4 * tips.size();
    std::string body;
    // Appends one text and returns where its entry begins, the two spaces included. Nothing
    // separates the length from the text, so a text must not start with a digit; RTF starts with a
    // brace.
    auto place = [&](const std::string& rtf) {
        auto offset = static_cast<std::uint32_t>(bodyStart + body.size());
        body += "  " + std::to_string(rtf.size()) + rtf;
        return offset;
    };
    std::string out = head;
    auto put = [&](std::uint32_t value) {
        char bytes[4];
        platform::putLE32(bytes, value);
        out.append(bytes, 4);
    };
    // 0 can stand for no install tip because the head comes first, so no entry lies at offset 0.
    put(installTip.empty() ? 0 : place(installTip));
    put(0);
    for (const std::string& tip : tips)
        put(place(tip));
    return out + body;
}

void writeSampleRichText(const SampleInstallation& installation)
{
    writeFile(installation.file("BRIMOLT_TNC.rtf"), sampleTermsRtf(3));
    auto tip = [](const std::string& text) {
        return "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}\\f0\\fs20 " + text + "\\par}";
    };
    writeFile(installation.file("brimolt.tip"),
              sampleTipFile(tip("\\b Welcome to this version.\\b0  Choose a vehicle with "
                                "\\i Vehicle > New Vehicle\\i0  (F2) to begin."),
                            {tip("Ctrl+H brings back the Home page from anywhere."),
                             tip("F3 chooses one of the vehicles you worked on before."),
                             tip("File > Print Setup chooses the printer for articles and "
                                 "estimates.")}));
}

}  // namespace kez::sample
