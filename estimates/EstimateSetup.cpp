/*
 * Loads the estimate preferences from the settings file in one go, writes them back in one go, and
 * turns the header, footer and subheader into print markup. The three long texts are split over
 * numbered entries on writing and joined again on reading, and the two sides must agree on the '#'
 * mark and on the quoting of pieces. For printing, a stored text is taken apart line by line at
 * its '|' characters, and each line gets its own formatting codes.
 */
#include "estimates/EstimateSetup.h"

#include "pages/PrintMarkup.h"
#include "platform/os/Text.h"
#include "settings/ProfileFunctions.h"

namespace kez {

namespace {

// A text of 250 characters is stored as one piece; one of 251 becomes 240 characters plus '#' and
// a second piece of 11. The limits apply before quoting, which can add two more characters.
constexpr size_t kPieceLimit = 250;    // a rest this long or shorter is the last piece
constexpr size_t kPieceContent = 240;  // characters of a piece that a further piece follows
constexpr char kPieceContinues = '#';

std::string pieceKey(const std::string& key, int number) { return key + " " + std::to_string(number); }

int readInt(const char* key, int defaultValue)
{
    return getProfileInt(EstimateSetup::kSection, key, defaultValue);
}

std::string readString(const char* key)
{
    return getProfileString(EstimateSetup::kSection, key, "");
}

// The settings file drops blanks around a value and one pair of quotes around it. A piece that
// begins or ends with a blank, or is itself quoted, is written inside quotes so that it reads
// back as written.
std::string protectedPiece(const std::string& piece)
{
    // The piece must not be empty, since its first and last characters are read; writeLongText
    // passes only non-empty ones. A piece that is itself quoted, such as "Hi", gets a second pair,
    // and reading drops just the outer one. The size test keeps a lone quote character from
    // counting as a pair.
    bool loses = platform::isBlank(piece.front()) || platform::isBlank(piece.back()) ||
                 (piece.size() >= 2 && (piece.front() == '"' || piece.front() == '\'') &&
                  piece.back() == piece.front());
    return loses ? "\"" + piece + "\"" : piece;
}

}  // namespace

EstimateSetup::EstimateSetup()
{
    laborTotalType_ = readInt("Labor Total Type", 0);
    printPartNumbers_ = readInt("Print Part Numbers", 1);

    // The older keys are read first because their outcome is only the default for the newer mode
    // keys. With neither older key stored the modes are 0 and 0; a stored 0 for showing warranty
    // time makes the show mode 1. A nonzero warranty-only setting is tested last and overrides
    // that with 2 and 1.
    int showTimeMode = 1;
    int useTimeMode = 0;
    if (readInt("Show Warranty Time ", 1) != 0)
        showTimeMode = 0;
    if (readInt("Warranty Only Time ", 0) != 0) {
        showTimeMode = 2;
        useTimeMode = 1;
    }
    showTimeMode_ = readInt("Show Time Mode", showTimeMode);
    useTimeMode_ = readInt("Use Time Mode", useTimeMode);

    headerText_ = readLongText("Header Text");
    headerAlignment_ = readInt("Header Alignment", 1);
    footerText_ = readLongText("Footer Text");
    footerAlignment_ = readInt("Footer Alignment", 1);
    subheaderText_ = readLongText("Subheader Text");
    subheaderAlignment_ = readInt("Subheader Alignment", 1);
    printDateAndTime_ = readInt("Print Date and Time", 1);

    defaultCity_ = readString("Default City");
    defaultState_ = readString("Default State");
    defaultZip_ = readString("Default Zip");
    defaultTech_ = readString("Default Tech");
    defaultWriter_ = readString("Default Writer");
    defaultLaborRate_ = readInt("Default Labor Rate", 'A');
    cities_ = readString("Cities");
    states_ = readString("States");
    zips_ = readString("Zips");
    serviceWriters_ = readString("Service Writers");
    serviceTechs_ = readString("Service Techs");
    modified_ = false;
}

// The two older time keys are neither written nor removed. Once the mode keys are stored, the
// older ones no longer decide anything, as they serve only as defaults.
void EstimateSetup::save() const
{
    auto writeInt = [](const char* key, int value) { writeProfileInt(kSection, key, value); };
    auto writeString = [](const char* key, const std::string& value) {
        writeProfileString(kSection, key, value);
    };
    writeInt("Labor Total Type", laborTotalType_);
    writeInt("Print Part Numbers", printPartNumbers_);
    writeInt("Show Time Mode", showTimeMode_);
    writeInt("Use Time Mode", useTimeMode_);
    writeLongText("Header Text", headerText_);
    writeInt("Header Alignment", headerAlignment_);
    writeLongText("Footer Text", footerText_);
    writeInt("Footer Alignment", footerAlignment_);
    writeLongText("Subheader Text", subheaderText_);
    writeInt("Subheader Alignment", subheaderAlignment_);
    writeInt("Print Date and Time", printDateAndTime_);
    writeString("Default City", defaultCity_);
    writeString("Default State", defaultState_);
    writeString("Default Zip", defaultZip_);
    writeString("Default Tech", defaultTech_);
    writeString("Default Writer", defaultWriter_);
    writeInt("Default Labor Rate", defaultLaborRate_);
    writeString("Cities", cities_);
    writeString("States", states_);
    writeString("Zips", zips_);
    writeString("Service Writers", serviceWriters_);
    writeString("Service Techs", serviceTechs_);
}

std::string EstimateSetup::readLongText(const std::string& key)
{
    // A value under the unnumbered key wins over the numbered pieces, which are then not looked
    // at.
    std::string text = getProfileString(kSection, key, "");
    if (!text.empty())
        return text;
    // Reading runs one piece ahead, because '#' is a continuation mark only when another piece
    // follows. Pieces "abc#" and "de#" give "abcde#": the first mark is dropped, the last one
    // belongs to the text. The first missing or empty piece ends the text.
    std::string piece = getProfileString(kSection, pieceKey(key, 1), "");
    for (int number = 2; !piece.empty(); ++number) {
        std::string next = getProfileString(kSection, pieceKey(key, number), "");
        if (!next.empty() && piece.back() == kPieceContinues)
            piece.pop_back();
        text += piece;
        piece = std::move(next);
    }
    return text;
}

void EstimateSetup::writeLongText(const std::string& key, const std::string& text)
{
    int number = 1;
    // A text of 600 characters gives pieces of 240, 240 and 120, the first two with a '#' added.
    // An empty text writes no piece and leaves number at 1, so the clean-up below starts with the
    // first one.
    for (size_t at = 0; at < text.size(); ++number) {
        std::string piece;
        if (text.size() - at > kPieceLimit) {
            piece = text.substr(at, kPieceContent) + kPieceContinues;
            at += kPieceContent;
        } else {
            piece = text.substr(at);
            at = text.size();
        }
        writeProfileString(kSection, pieceKey(key, number), protectedPiece(piece));
    }
    // Pieces left from a longer text must go, or reading would append them and take a '#' that
    // ends the new text for a continuation mark. The loop stops at the first number that has no
    // value.
    for (; !getProfileString(kSection, pieceKey(key, number), "").empty(); ++number)
        deleteProfileEntry(kSection, pieceKey(key, number));
    // A value left under the unnumbered key would hide the pieces just written, since readLongText
    // tries it first.
    if (!getProfileString(kSection, key, "").empty())
        deleteProfileEntry(kSection, key);
}

std::string EstimateSetup::toStoredText(std::string_view editText)
{
    std::string out;
    out.reserve(editText.size());
    // Dropping '\r' and turning '\n' into '|' makes one '|' of each edit-box line end: "A\r\nB" is
    // stored as "A|B".
    for (char c : editText) {
        if (c == '\n')
            out += '|';
        else if (c != '\r')
            out += c;
    }
    return out;
}

std::string EstimateSetup::toEditText(std::string_view storedText)
{
    std::string out;
    out.reserve(storedText.size());
    for (char c : storedText) {
        if (c == '|')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// A whole run of '|' is taken along with the line before it. "A||B|" gives "A" with 2 breaks, then
// "B" with 1, and leaves nothing. A last line without '|' still counts 1 break, while an empty
// text gives an empty line and 0 breaks. A text that starts with '|' gives an empty line first.
std::string EstimateSetup::nextLine(std::string_view& remaining, int& breaks)
{
    size_t bar = remaining.find('|');
    if (bar == std::string_view::npos) {
        breaks = remaining.empty() ? 0 : 1;
        std::string line(remaining);
        remaining = {};
        return line;
    }
    std::string line(remaining.substr(0, bar));
    size_t end = remaining.find_first_not_of('|', bar);
    if (end == std::string_view::npos)
        end = remaining.size();
    breaks = static_cast<int>(end - bar);
    remaining.remove_prefix(end);
    return line;
}

void EstimateSetup::formatHeader(std::string& out, int indent, int rightLimit) const
{
    formatText(out, HeaderKind, indent, rightLimit);
}

void EstimateSetup::formatFooter(std::string& out, int indent, int rightLimit) const
{
    formatText(out, FooterKind, indent, rightLimit);
}

void EstimateSetup::formatSubheader(std::string& out, int indent, int rightLimit) const
{
    formatText(out, SubheaderKind, indent, rightLimit);
}

void EstimateSetup::formatText(std::string& out, TextKind kind, int indent, int rightLimit) const
{
    const std::string& text = kind == HeaderKind   ? headerText_
                              : kind == FooterKind ? footerText_
                                                   : subheaderText_;
    int alignment = kind == HeaderKind   ? headerAlignment_
                    : kind == FooterKind ? footerAlignment_
                                         : subheaderAlignment_;
    // Alignment 0 is left and 1 is centre; every other value prints right-aligned.
    int alignmentCode = alignment == 0 ? AlignLeft : (alignment == 1 ? AlignCentre : AlignRight);
    bool header = kind == HeaderKind;

    out.clear();
    if (header)
        appendCommandStringCode(out, 'C', 12);
    std::string_view remaining = text;
    // The body runs once even for an empty text, which then adds no line, though a header still
    // gets its two font codes. Each pass shortens the remaining text, so the loop ends.
    do {
        int breaks = 0;
        std::string line = nextLine(remaining, breaks);
        // An empty line gets no formatting codes, only its line breaks.
        if (!line.empty()) {
            if (header)
                appendCommandStringCode(out, 'm', 1);
            if (indent != 0)
                appendCommandStringCode(out, 'G', indent);
            if (rightLimit != 0)
                appendCommandStringCode(out, 'R', rightLimit);
            appendCommandStringCode(out, 'F', alignmentCode);
            appendCommandStringText(out, line);
            if (header)
                appendCommandStringCode(out, 'm', 0);
        }
        appendCommandStringNewLines(out, breaks);
    } while (!remaining.empty());
    if (header)
        appendCommandStringCode(out, 'C', 10);
    // Ends on left alignment, so that the last line's setting does not carry over to what is
    // printed next.
    appendCommandStringCode(out, 'F', AlignLeft);
}

}  // namespace kez
