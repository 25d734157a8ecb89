/*
 * Prepares an article's document for paper when the browser is about to print it, and puts it back
 * afterwards. OnBeforePrint() writes the figures behind the buttons to GIF files, puts pictures in
 * place of the buttons and empties the note marks; what it replaces is stored in attributes on the
 * changed elements, which OnAfterPrint() reads to undo the work. The files lie in one folder per
 * run of the program, made on first use and removed at the end, and folders left by ended runs can
 * be cleared separately. The text-only setting must stay the same between the two events.
 */
#include "html/article/HtmlWindowEventsSink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <boost/regex.hpp>

#include "data/ImageNode.h"
#include "data/KezException.h"
#include "html/print/PrinterManager.h"
#include "platform/com/Bstr.h"
#include "platform/com/Variant.h"
#include "platform/os/AtomicFile.h"
#include "platform/os/FolderEntries.h"

namespace kez {

namespace {

namespace fs = std::filesystem;
using platform::com::Bstr;
using platform::com::ComPtr;
using platform::com::Variant;

// Attributes are written and read with the same flag, so their names must agree in case as well.
constexpr LONG kCaseSensitive = 1;
// The largest size in pixels at which a figure is printed; printFigureScale() shrinks larger ones
// to fit.
constexpr int kPrintWidth = 650;
constexpr int kPrintHeight = 850;

// Takes the offset and the piece from a button's link: "br:1234.image.offset%piece=2" gives 1234
// and 2.
const boost::regex kFigureReference(R"(br:(\d+)\.image\.offset%piece=(\d+))");

// The elements below an element (all of them, in document order), taken before any is changed.
std::vector<ComPtr<IHTMLElement>> elementsBelow(IHTMLElement* root)
{
    std::vector<ComPtr<IHTMLElement>> elements;
    ComPtr<IDispatch> all;
    if (!root || FAILED(root->get_all(all.out())) || !all)
        return elements;
    auto collection = all.as<IHTMLElementCollection>();
    LONG count = 0;
    if (!collection || FAILED(collection->get_length(&count)))
        return elements;
    for (LONG i = 0; i < count; ++i) {
        ComPtr<IDispatch> item;
        // An item that cannot be had as an element is passed over, and the rest are still
        // returned.
        if (SUCCEEDED(collection->item(Variant(i), Variant(), item.out())) && item)
            if (auto element = item.as<IHTMLElement>())
                elements.push_back(std::move(element));
    }
    return elements;
}

std::vector<ComPtr<IHTMLElement>> bodyElements(IHTMLDocument2* document)
{
    ComPtr<IHTMLElement> body;
    if (!document || FAILED(document->get_body(body.out())))
        return {};
    return elementsBelow(body.get());
}

// Asks for the table interface instead of comparing tag names; a null result means the element is
// no table.
bool isTable(IHTMLElement* element)
{
    return static_cast<bool>(ComPtr<IHTMLElement>(element).as<IHTMLTable>());
}

// Tells a table that only arranges other tables from an innermost one, which alone may be a
// figure's table.
bool containsTable(IHTMLElement* element)
{
    auto below = elementsBelow(element);
    return std::any_of(below.begin(), below.end(),
                       [](const ComPtr<IHTMLElement>& e) { return isTable(e.get()); });
}

std::string innerHtml(IHTMLElement* element)
{
    BSTR text = nullptr;
    if (!element || FAILED(element->get_innerHTML(&text)))
        return {};
    // The caller owns the string that get_innerHTML returns, so attach() takes it over to have it
    // freed.
    return Bstr::attach(text).utf8();
}

// A null element gives false, so callers can pass the result of a failed cast or lookup straight
// in.
bool setInnerHtml(IHTMLElement* element, const std::string& html)
{
    return element && SUCCEEDED(element->put_innerHTML(Bstr::fromUtf8(html).get()));
}

bool setAttribute(IHTMLElement* element, const char* name, const Variant& value)
{
    return SUCCEEDED(element->setAttribute(Bstr::fromAnsi(name).get(), value, kCaseSensitive));
}

// An attribute that is missing or of another type reads as false, so elements that were not marked
// are left alone by the restoring methods.
bool booleanAttribute(IHTMLElement* element, const char* name)
{
    Variant value;
    return SUCCEEDED(element->getAttribute(Bstr::fromAnsi(name).get(), kCaseSensitive, &value)) &&
           value.vt == VT_BOOL && value.boolVal == VARIANT_TRUE;
}

std::string textAttribute(IHTMLElement* element, const char* name)
{
    Variant value;
    if (FAILED(element->getAttribute(Bstr::fromAnsi(name).get(), kCaseSensitive, &value)) ||
        value.vt != VT_BSTR)
        return {};
    return platform::com::bstrToUtf8(value.bstrVal);
}

// Item i of a collection as an interface.
template <class T>
ComPtr<T> itemOf(IHTMLElementCollection* collection, LONG index)
{
    ComPtr<IDispatch> item;
    // An index past the end gives no item, and so an empty pointer rather than an error; the
    // callers test for that.
    if (!collection || FAILED(collection->item(Variant(index), Variant(), item.out())) || !item)
        return {};
    return item.as<T>();
}

ComPtr<IHTMLElementCollection> cellsOf(IHTMLTableRow* row)
{
    ComPtr<IHTMLElementCollection> cells;
    if (!row || FAILED(row->get_cells(cells.out())))
        return {};
    return cells;
}

// The first row of a table or a section.
template <class T>
ComPtr<IHTMLTableRow> firstRow(T* holder)
{
    ComPtr<IHTMLElementCollection> rows;
    if (!holder || FAILED(holder->get_rows(rows.out())))
        return {};
    return itemOf<IHTMLTableRow>(rows.get(), 0);
}

// A new section's one row with one cell holding the HTML.
bool addTitleRow(ComPtr<IDispatch> section, const std::string& html)
{
    auto rows = section.as<IHTMLTableSection>();
    ComPtr<IDispatch> row, cell;
    // The index -1 appends, for the row as for the cell.
    if (!rows || FAILED(rows->insertRow(-1, row.out())) || !row)
        return false;
    auto tableRow = row.as<IHTMLTableRow>();
    if (!tableRow || FAILED(tableRow->insertCell(-1, cell.out())) || !cell)
        return false;
    return setInnerHtml(cell.as<IHTMLElement>().get(), html);
}

bool isAnnotationAnchor(IHTMLElement* element)
{
    if (!ComPtr<IHTMLElement>(element).as<IHTMLAnchorElement>())
        return false;
    // The same links that HtmlArticleWnd::onAppLink() answers by opening a note.
    return textAttribute(element, "href").find("br:show_anno") != std::string::npos;
}

fs::path temporaryFolder()
{
    std::error_code error;
    fs::path temp = fs::temp_directory_path(error);
    return error ? fs::path("/tmp") : temp;
}

// The runs' folders are "kez-print-<user>-<process>-XXXXXX" in the temporary folder.
std::string runFolderPrefix() { return "kez-print-" + std::to_string(::geteuid()) + "-"; }

// This run's folder, made new by mkdtemp (its owner's alone: a folder that stands under the name
// beforehand, as another user could make one, is never used) and removed with its files by
// descriptor when the program ends.
struct RunFolder {
    std::string path;
    std::string name;
    int parent = -1;
    int fd = -1;

    // A folder that was not made has fd -1, and then there is nothing to remove.
    ~RunFolder()
    {
        if (fd < 0)
            return;
        platform::emptyFolderAt(fd);
        // The name is removed only if it still stands for the folder held open, which device and
        // inode number together tell. Another folder that has since taken the name stays.
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 &&
            ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
        ::close(fd);
        ::close(parent);
    }
};

// Writes a figure into a new file of the folder, made there and then (never one that stood
// before, never through a link); its path, or empty when it could not be written.
std::string writeFigureFile(const std::string& folder, const std::vector<std::uint8_t>& gif)
{
    // mkostemps needs the length of what follows the X's, so this must change together with the
    // ending in the path.
    constexpr int kSuffixLength = 4;  // ".gif"
    std::string path = folder + "/figureXXXXXX.gif";
    const int fd = ::mkostemps(path.data(), kSuffixLength, O_CLOEXEC);
    if (fd < 0)
        return {};
    bool written = platform::writeAll(
        fd, std::string_view(reinterpret_cast<const char*>(gif.data()), gif.size()));
    // close() comes first in the condition so that the descriptor is closed even after a failed
    // write. An error on closing counts as a failed write too.
    written = ::close(fd) == 0 && written;
    if (!written) {
        ::unlink(path.c_str());
        return {};
    }
    return path;
}

}  // namespace

// Never enlarges. The width is fitted first and the height is then checked at that scale: 1300 by
// 1000 gives 0.5, while 1300 by 3400 gives 0.5 for the width, still 1700 high, and so 0.25 in the
// end.
double printFigureScale(int width, int height)
{
    double s = width <= kPrintWidth || width <= 0 ? 1.0 : double(kPrintWidth) / width;
    if (height * s > kPrintHeight)
        s *= kPrintHeight / (height * s);
    return s;
}

std::string printFigureFolder()
{
    // Static, so later calls return the same folder and its destructor clears it at the end of the
    // program. After a failure the descriptor is still negative and the next call tries again; the
    // caller gets an empty path meanwhile.
    static RunFolder folder;
    if (folder.fd < 0) {
        const std::string temp = temporaryFolder().string();
        std::string path = temp + "/" + runFolderPrefix() + std::to_string(::getpid()) + "-XXXXXX";
        if (!::mkdtemp(path.data()))
            return {};
        folder.parent = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        folder.fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder.parent < 0 || folder.fd < 0) {
            ::rmdir(path.c_str());
            return {};
        }
        folder.name = fs::path(path).filename().string();
        // Set last, once the folder is made and both descriptors are open.
        folder.path = std::move(path);
    }
    return folder.path;
}

// Goes through the temporary folder for this user's run folders and removes those whose process no
// longer exists.
void removeStalePrintFigureFolders()
{
    const std::string prefix = runFolderPrefix();
    const std::string temp = temporaryFolder().string();
    const int parent = ::open(temp.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0)
        return;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(temp, error)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix))
            continue;
        // "<process>-XXXXXX" after the prefix.
        const std::string rest = name.substr(prefix.size());
        // For user 1000, "kez-print-1000-4321-ab12CD" leaves "4321-ab12CD", with the dash at 4 and
        // the process 4321. At most nine digits are taken, so the number fits in a pid_t.
        const size_t dash = rest.find('-');
        if (dash == 0 || dash > 9 || dash == std::string::npos ||
            !std::all_of(rest.begin(), rest.begin() + static_cast<long>(dash),
                         [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        // Only a folder of this user's own: never a link, nor another user's folder of the name.
        struct stat st {};
        if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(rest.substr(0, dash)));
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means that
        // it does not; with another error, such as a missing permission, the folder stays.
        if (pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH)
            platform::removeTreeAt(parent, name);
    }
    ::close(parent);
}

// The browser calls by dispatch id, and this map leads the two print events to their methods.
BEGIN_DISPATCH_MAP(HtmlWindowEventsSink, HtmlEventSink)
    DISP_FUNCTION_ID(HtmlWindowEventsSink, "OnBeforePrint", DISPID_HTMLWINDOWEVENTS_ONBEFOREPRINT,
                     OnBeforePrint)
    DISP_FUNCTION_ID(HtmlWindowEventsSink, "OnAfterPrint", DISPID_HTMLWINDOWEVENTS_ONAFTERPRINT,
                     OnAfterPrint)
END_DISPATCH_MAP()

HtmlWindowEventsSink::HtmlWindowEventsSink(const ArticleImageMap* imageMap,
                                           IHTMLDocument2* document)
    : HtmlEventSink(DIID_HTMLWindowEvents), document_(document), imageMap_(imageMap)
{
}

HtmlWindowEventsSink::~HtmlWindowEventsSink()
{
    // Unadvised first, so that no print event comes in while the files are being deleted.
    unadvise();
    deleteTemporaryFiles();
}

void HtmlWindowEventsSink::OnBeforePrint()
{
    // The list describes one printout, so figures missing from an earlier one are dropped.
    figuresLeftOut_.clear();
    inlineTableFigures();
    hideAnnotationButtons();
}

void HtmlWindowEventsSink::OnAfterPrint()
{
    restoreTableFigures();
    showAnnotationButtons();
}

void HtmlWindowEventsSink::inlineTableFigures()
{
    for (const auto& element : bodyElements(document_.get()))
        if (isTable(element.get()))
            inlineTableForPrint(element.get());
}

// Handles two layouts: a table with a header holds the title there, and one without holds it in
// the second cell of its first row. The title moves below the figure, to a footer or an added row,
// and the pictures replace the buttons in the first cell. The table is marked only at the end, and
// restoreTableAfterPrint() passes over tables without the mark.
void HtmlWindowEventsSink::inlineTableForPrint(IHTMLElement* element)
{
    auto table = ComPtr<IHTMLElement>(element).as<IHTMLTable>();
    if (!table || containsTable(element))
        return;
    double scale = 1;
    // Also done for text only, because an empty list is what tells a table without printable
    // figures, which stays as it is.
    std::vector<PrintFigureFile> files = writeTableFigureFiles(innerHtml(element), scale);
    if (files.empty())
        return;
    // Noted before the table is touched, so that the files are deleted later even if a step below
    // fails.
    for (const PrintFigureFile& file : files)
        temporaryFiles_.push_back(file.path);

    std::string title;
    ComPtr<IHTMLTableSection> head;
    if (SUCCEEDED(table->get_tHead(head.out())) && head) {
        auto cells = cellsOf(firstRow(head.get()).get());
        title = innerHtml(itemOf<IHTMLElement>(cells.get(), 0).get());
        // For text only the footer is still made, with an empty cell, because its presence tells
        // restoreTableAfterPrint() which layout the table had.
        ComPtr<IDispatch> foot;
        if (FAILED(table->deleteTHead()) || FAILED(table->createTFoot(foot.out())) ||
            !addTitleRow(foot, textOnly_ ? std::string() : title))
            return;
    } else {
        auto row = firstRow(table.get());
        auto cells = cellsOf(row.get());
        title = innerHtml(itemOf<IHTMLElement>(cells.get(), 1).get());
        if (!row || FAILED(row->deleteCell(1)))
            return;
        // For text only no row is added, and restoreTableAfterPrint() accordingly deletes none.
        if (!textOnly_) {
            ComPtr<IDispatch> added, cell;
            if (FAILED(table->insertRow(-1, added.out())) || !added)
                return;
            auto addedRow = added.as<IHTMLTableRow>();
            if (!addedRow || FAILED(addedRow->insertCell(-1, cell.out())) ||
                !setInnerHtml(cell.as<IHTMLElement>().get(), title))
                return;
        }
    }

    // Looked up after the title has been moved, when the figure's row is the first of the table in
    // both layouts.
    auto figureCell = itemOf<IHTMLElement>(cellsOf(firstRow(table.get()).get()).get(), 0);
    if (!figureCell)
        return;
    const std::string old = innerHtml(figureCell.get());
    std::string pictures;
    if (!textOnly_) {
        for (const PrintFigureFile& file : files) {
            if (!pictures.empty())
                pictures += "<br>";
            // The pieces of a table share the smallest scale any of them needs, so they keep their
            // proportions to one another: beside a piece 1300 wide, with scale 0.5, one of 600 is
            // printed 300 wide.
            auto side = [&](int pixels) {
                return std::to_string(scale < 1 ? static_cast<int>(pixels * scale) : pixels);
            };
            pictures += "<img border=\"0\" src=\"file://" + file.path + "\" width=\"" +
                        side(file.width) + "\" height=\"" + side(file.height) + "\">";
        }
    }
    if (!setInnerHtml(figureCell.get(), pictures))
        return;
    // Kept on the element itself for restoreTableAfterPrint(), which needs the title and the old
    // buttons to rebuild the table.
    setAttribute(element, "InlinedForPrint", Variant(true)) &&
        setAttribute(element, "ButtonTitle", Variant::fromUtf8(title)) &&
        setAttribute(element, "OldAnchors", Variant::fromUtf8(old));
}

// Returns one file for each figure reference that could be written and sets scale to the smallest
// found, 1 if none needs shrinking. References whose offset is not in the map are skipped
// silently; figures that cannot be converted or written are named in figuresLeftOut_.
std::vector<PrintFigureFile> HtmlWindowEventsSink::writeTableFigureFiles(
    const std::string& tableHtml, double& scale)
{
    std::vector<PrintFigureFile> files;
    scale = 1;
    if (!imageMap_)
        return files;
    const std::string folder = printFigureFolder();
    for (boost::sregex_iterator it(tableHtml.begin(), tableHtml.end(), kFigureReference), end;
         it != end; ++it) {
        const std::string offsetText = (*it)[1].str(), pieceText = (*it)[2].str();
        // Nine digits fit in an int and four in the 16-bit piece number, so neither conversion
        // below can overflow.
        if (offsetText.size() > 9 || pieceText.size() > 4)
            continue;
        auto found = imageMap_->find(std::stoi(offsetText));
        if (found == imageMap_->end() || !found->second)
            continue;
        std::vector<std::uint8_t> gif;
        int size[2] = {};
        try {
            ImageNode::saveAsGif(gif, found->second, size,
                                 static_cast<std::int16_t>(std::stoi(pieceText)), true, 1);
        } catch (const KezException&) {
            // Whatever a failed conversion had written is dropped, and the empty buffer then marks
            // the figure as left out.
            gif.clear();
        }
        const std::string path =
            gif.empty() || folder.empty() ? std::string() : writeFigureFile(folder, gif);
        if (path.empty()) {
            figuresLeftOut_.push_back(figureName(*found->second, std::stoi(pieceText)));
            continue;
        }
        files.push_back(PrintFigureFile{path, size[0], size[1]});
        scale = std::min(scale, printFigureScale(size[0], size[1]));
    }
    return files;
}

void HtmlWindowEventsSink::hideAnnotationButtons()
{
    for (const auto& element : bodyElements(document_.get())) {
        if (!isAnnotationAnchor(element.get()))
            continue;
        const std::string old = innerHtml(element.get());
        // The old content is stored before the mark is emptied, so a failure here ends the work
        // without losing a mark's content.
        if (!setAttribute(element.get(), "HiddenForPrint", Variant(true)) ||
            !setAttribute(element.get(), "OldHtml", Variant::fromUtf8(old)))
            return;
        setInnerHtml(element.get(), "");
    }
}

void HtmlWindowEventsSink::restoreTableFigures()
{
    for (const auto& element : bodyElements(document_.get()))
        if (isTable(element.get()))
            restoreTableAfterPrint(element.get());
}

// Undoes inlineTableForPrint() step by step: the title goes back to the header or the second cell,
// what was added below is removed, and the old buttons return to the figure cell.
void HtmlWindowEventsSink::restoreTableAfterPrint(IHTMLElement* element)
{
    auto table = ComPtr<IHTMLElement>(element).as<IHTMLTable>();
    if (!table || containsTable(element) || !booleanAttribute(element, "InlinedForPrint"))
        return;
    const std::string title = textAttribute(element, "ButtonTitle");
    const std::string old = textAttribute(element, "OldAnchors");
    // The figure cell is the body's first: taken before the header comes back in front of it.
    auto figureCell = itemOf<IHTMLElement>(cellsOf(firstRow(table.get()).get()).get(), 0);
    ComPtr<IHTMLTableSection> foot;
    // A footer means that the title came from a header. Without one it came from the first row,
    // where the cell is appended again.
    if (SUCCEEDED(table->get_tFoot(foot.out())) && foot) {
        ComPtr<IDispatch> head;
        if (FAILED(table->createTHead(head.out())) || !addTitleRow(head, title) ||
            FAILED(table->deleteTFoot()))
            return;
    } else {
        auto row = firstRow(table.get());
        ComPtr<IDispatch> cell;
        if (!row || FAILED(row->insertCell(-1, cell.out())) ||
            !setInnerHtml(cell.as<IHTMLElement>().get(), title))
            return;
        // The title row was added at the end, which is row 1 when the table had a single row.
        if (!textOnly_ && FAILED(table->deleteRow(1)))
            return;
    }
    if (!setInnerHtml(figureCell.get(), old))
        return;
    // Cleared so that a later print event does not restore the table again from old attributes.
    setAttribute(element, "InlinedForPrint", Variant(false));
}

void HtmlWindowEventsSink::showAnnotationButtons()
{
    for (const auto& element : bodyElements(document_.get())) {
        if (!isAnnotationAnchor(element.get()) ||
            !booleanAttribute(element.get(), "HiddenForPrint"))
            continue;
        // Only marks flagged by hideAnnotationButtons() get here, so a mark that was never emptied
        // is not overwritten with missing text.
        setInnerHtml(element.get(), textAttribute(element.get(), "OldHtml"));
        setAttribute(element.get(), "HiddenForPrint", Variant(false));
    }
}

// Runs when the sink is destroyed, so files of several printouts of one document gather until
// then. A file that is already gone or cannot be removed is passed over.
void HtmlWindowEventsSink::deleteTemporaryFiles()
{
    for (const std::string& path : temporaryFiles_) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    temporaryFiles_.clear();
}

}  // namespace kez
