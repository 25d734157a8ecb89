// Printer device contexts and print jobs. A printer cannot print up to the edge of the paper: a
// quarter of an inch all round stays blank, and the device's coordinates start at the top left
// of the printable area inside it (HORZRES and VERTRES are that area's size, PHYSICALOFFSETX/Y
// where it lies on the paper). A page is drawn into a white raster of the printable area at the
// printer's resolution, so that every GDI call (raster operations included) works as on a
// bitmap; text is
// also written into the PDF as text. To keep what overlaps in the order it was drawn, the raster
// is copied into the PDF whenever text follows other drawing, and only the pixels that changed
// since the last copy go in (the others stay transparent): a second raster holds what the PDF
// shows so far.

#include "platform/gdi/internal/PrinterDevice.h"

#include <atomic>
#include <cairo-pdf.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <utility>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/gdi/DeviceContext.h"
#include "platform/os/CodePage.h"
#include "platform/os/LastError.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

extern char** environ;

namespace platform::gui {

namespace {

constexpr LONG ERROR_INVALID_PRINTER_NAME = 1801;

// The paper's unprintable margin on every side, in inches.
constexpr double kUnprintableInches = 0.25;

std::atomic<int> nextJob{1};

// A document name as a file name: no path separators, reserved or control characters.
std::string fileNameOf(const std::string& documentName)
{
    std::string name;
    for (char c : documentName) {
        auto u = static_cast<unsigned char>(c);
        name += (u < 32 || std::strchr("/\\:*?\"<>|", c)) ? '_' : c;
    }
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name.size() > 200)
        name.resize(200);
    if (name.empty() || name.front() == '.')
        name.insert(0, "Document");
    return cp1252ToUtf8(name);
}

// Gives a completed file its final name without replacing a document already there.
std::optional<std::string> placeUnderFreeName(const std::string& temp, const std::string& folder,
                                              const std::string& base)
{
    for (int n = 1; n < 10000; ++n) {
        std::string candidate =
            folder + "/" + base + (n == 1 ? "" : " (" + std::to_string(n) + ")") + ".pdf";
        if (::link(temp.c_str(), candidate.c_str()) == 0) {
            ::unlink(temp.c_str());
            return candidate;
        }
        if (errno == EEXIST)
            continue;
        // A file system without hard links: check, then rename.
        std::error_code ec;
        if (std::filesystem::exists(candidate, ec))
            continue;
        if (::rename(temp.c_str(), candidate.c_str()) == 0)
            return candidate;
        return std::nullopt;
    }
    errno = EEXIST;
    return std::nullopt;
}

bool syncFile(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Removes the unfinished documents of programs that ended while printing (".~PID-JOB.pdf.part"
// whose process is gone).
void removeStaleParts(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(".~", 0) != 0 || name.size() < 12 ||
            name.compare(name.size() - 9, 9, ".pdf.part") != 0)
            continue;
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + 2, &end, 10);
        if (pid <= 0 || *end != '-' || pid == ::getpid())
            continue;
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            std::filesystem::remove(entry.path(), ec);
    }
}

// Hands a document to the CUPS queue; true when `lp` took it.
bool submitToQueue(const std::string& queue, const std::string& title, const std::string& file)
{
    std::vector<std::string> args = {"lp", "-d", queue, "-t", title, "--", file};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, "lp", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

LONG errorOfErrno(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS: return ERROR_ACCESS_DENIED;
    case ENOSPC: return ERROR_DISK_FULL;
    default: return ERROR_WRITE_FAULT;
    }
}

class PrinterDevice final : public OutputDevice {
public:
    PrinterDevice(PrinterInfo printer, SIZE paper, int dpi)
        : printer_(std::move(printer)), dpi_(dpi),
          paperWidth_(static_cast<int>(paper.cx * static_cast<long long>(dpi) / 254)),
          paperHeight_(static_cast<int>(paper.cy * static_cast<long long>(dpi) / 254)),
          offset_(static_cast<int>(kUnprintableInches * dpi)),
          width_(paperWidth_ - 2 * offset_), height_(paperHeight_ - 2 * offset_)
    {
    }

    ~PrinterDevice() override
    {
        dropDocument();
        if (raster_)
            cairo_surface_destroy(raster_);
        if (shown_)
            cairo_surface_destroy(shown_);
    }

    int deviceCaps(int index) const override
    {
        switch (index) {
        case DRIVERVERSION: return 0x400;
        case TECHNOLOGY: return DT_RASPRINTER;
        case HORZRES: return width_;
        case VERTRES: return height_;
        case PHYSICALWIDTH: return paperWidth_;
        case PHYSICALHEIGHT: return paperHeight_;
        case PHYSICALOFFSETX:
        case PHYSICALOFFSETY: return offset_;
        case HORZSIZE: return static_cast<int>(width_ * 254LL / (dpi_ * 10LL));
        case VERTSIZE: return static_cast<int>(height_ * 254LL / (dpi_ * 10LL));
        case LOGPIXELSX:
        case LOGPIXELSY: return dpi_;
        case BITSPIXEL: return 24;
        case PLANES: return 1;
        case NUMCOLORS: return -1;
        case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
        case COLORRES: return 24;
        default: return 0;
        }
    }

    void pixelsChanged(const RECT& area) override
    {
        if (pdf_)
            UnionRect(&dirty_, &dirty_, &area);
    }

    void drawText(DeviceContext& dc, const RECT* clip,
                  const std::function<void(cairo_t*)>& paint) override
    {
        if (!page_)
            return;
        flush();
        Region region = dc.effectiveClip();
        if (clip)
            region.intersect(*clip);
        if (region.empty())
            return;
        auto draw = [&](cairo_t* cr) {
            cairo_save(cr);
            for (const RECT& r : region.rects())
                cairo_rectangle(cr, r.left, r.top, rectWidth(r), rectHeight(r));
            cairo_clip(cr);
            cairo_new_path(cr);
            paint(cr);
            cairo_restore(cr);
        };
        // The raster and the record of what is shown get the same pixels, so the text is not
        // copied into the PDF again as pixels.
        for (cairo_surface_t* s : {raster_, shown_}) {
            cairo_t* cr = cairo_create(s);
            cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
            draw(cr);
            cairo_destroy(cr);
            cairo_surface_flush(s);
        }
        cairo_save(pdfCr_);
        toPrintableArea();
        draw(pdfCr_);
        cairo_restore(pdfCr_);
    }

    int startDoc(const DOCINFOA& info)
    {
        if (pdf_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        std::string name = info.lpszDocName && *info.lpszDocName ? info.lpszDocName : "Document";
        std::string folder;
        if (info.lpszOutput && *info.lpszOutput) {
            auto path = hostPath(info.lpszOutput);
            if (!path)
                return SP_ERROR;
            output_ = *path;
            folder = std::filesystem::path(*path).parent_path().string();
        } else {
            auto path =
                printer_.spoolFolder.empty() ? std::nullopt : hostPath(printer_.spoolFolder);
            if (!path) {
                SetLastError(ERROR_PATH_NOT_FOUND);
                return SP_ERROR;
            }
            folder = *path;
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            removeStaleParts(folder);
        }
        int job = nextJob++;
        folder_ = folder.empty() ? "." : folder;
        temp_ =
            folder_ + "/.~" + std::to_string(::getpid()) + "-" + std::to_string(job) + ".pdf.part";
        int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            SetLastError(errorOfErrno(errno));
            temp_.clear();
            return SP_ERROR;
        }
        ::close(fd);
        pdf_ = cairo_pdf_surface_create(temp_.c_str(), paperWidth_ * 72.0 / dpi_,
                                        paperHeight_ * 72.0 / dpi_);
        if (cairo_surface_status(pdf_) != CAIRO_STATUS_SUCCESS) {
            SetLastError(ERROR_WRITE_FAULT);
            dropDocument();
            return SP_ERROR;
        }
        cairo_pdf_surface_set_metadata(pdf_, CAIRO_PDF_METADATA_TITLE, cp1252ToUtf8(name).c_str());
        pdfCr_ = cairo_create(pdf_);
        name_ = name;
        return job;
    }

    int startPage(DeviceContext& dc)
    {
        if (!pdf_ || page_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        for (cairo_surface_t** s : {&raster_, &shown_}) {
            if (!*s)
                *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width_, height_);
            if (cairo_surface_status(*s) != CAIRO_STATUS_SUCCESS) {
                SetLastError(ERROR_NOT_ENOUGH_MEMORY);
                return SP_ERROR;
            }
            cairo_t* cr = cairo_create(*s);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        dc.setTarget(raster_, {0, 0}, Region(RECT{0, 0, width_, height_}));
        page_ = true;
        dirty_ = RECT{};
        return 1;
    }

    int endPage(DeviceContext& dc)
    {
        if (!page_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        flush();
        cairo_show_page(pdfCr_);
        dropLayers();
        dc.setTarget(nullptr, {0, 0}, Region());
        page_ = false;
        return 1;
    }

    int endDoc(DeviceContext& dc)
    {
        if (!pdf_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        if (page_)
            endPage(dc);
        cairo_destroy(std::exchange(pdfCr_, nullptr));
        cairo_surface_finish(pdf_);
        bool written = cairo_surface_status(pdf_) == CAIRO_STATUS_SUCCESS && syncFile(temp_);
        cairo_surface_destroy(std::exchange(pdf_, nullptr));
        if (!written) {
            SetLastError(ERROR_WRITE_FAULT);
            dropDocument();
            return SP_ERROR;
        }
        std::optional<std::string> placed;
        if (!output_.empty()) {
            if (::rename(temp_.c_str(), output_.c_str()) == 0)
                placed = output_;
        } else {
            placed = placeUnderFreeName(temp_, folder_, fileNameOf(name_));
        }
        if (!placed) {
            SetLastError(errorOfErrno(errno));
            dropDocument();
            return SP_ERROR;
        }
        temp_.clear();
        output_.clear();
        if (!printer_.cupsQueue.empty() &&
            !submitToQueue(printer_.cupsQueue, cp1252ToUtf8(name_), *placed)) {
            SetLastError(ERROR_NOT_READY);
            return SP_ERROR;
        }
        return 1;
    }

    int abortDoc(DeviceContext& dc)
    {
        if (!pdf_) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return SP_ERROR;
        }
        dc.setTarget(nullptr, {0, 0}, Region());
        dropDocument();
        return 1;
    }

private:
    // Forgets the document being printed and its temporary file.
    void dropDocument()
    {
        if (pdfCr_)
            cairo_destroy(std::exchange(pdfCr_, nullptr));
        if (pdf_) {
            cairo_surface_finish(pdf_);
            cairo_surface_destroy(std::exchange(pdf_, nullptr));
        }
        dropLayers();
        if (!temp_.empty())
            ::unlink(temp_.c_str());
        temp_.clear();
        output_.clear();
        page_ = false;
    }

    // Copies the pixels drawn since the last copy into the PDF. Only the area that drawing
    // reported is compared, so a small drawing on a large page stays cheap.
    void flush()
    {
        RECT area;
        const RECT page{0, 0, width_, height_};
        const bool drawn = page_ && IntersectRect(&area, &dirty_, &page);
        dirty_ = RECT{};
        if (!drawn)
            return;
        cairo_surface_flush(raster_);
        const auto* now = cairo_image_surface_get_data(raster_);
        auto* before = cairo_image_surface_get_data(shown_);
        int stride = cairo_image_surface_get_stride(raster_);
        const auto span = static_cast<size_t>(rectWidth(area)) * 4;
        RECT box{width_, height_, 0, 0};
        for (int y = area.top; y < area.bottom; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(now + y * stride);
            const auto* b = reinterpret_cast<const std::uint32_t*>(before + y * stride);
            if (std::memcmp(a + area.left, b + area.left, span) == 0)
                continue;
            // The unused byte of a pixel may differ where the colour does not.
            int first = area.left;
            while (first < area.right && (a[first] & 0xFFFFFF) == (b[first] & 0xFFFFFF))
                ++first;
            if (first == area.right)
                continue;
            int last = area.right - 1;
            while ((a[last] & 0xFFFFFF) == (b[last] & 0xFFFFFF))
                --last;
            box = {std::min<LONG>(box.left, first), std::min<LONG>(box.top, y),
                   std::max<LONG>(box.right, last + 1), y + 1};
        }
        if (IsRectEmpty(&box))
            return;
        cairo_surface_t* layer =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, rectWidth(box), rectHeight(box));
        auto* out = cairo_image_surface_get_data(layer);
        int outStride = cairo_image_surface_get_stride(layer);
        for (int y = box.top; y < box.bottom; ++y) {
            const auto* a = reinterpret_cast<const std::uint32_t*>(now + y * stride);
            auto* b = reinterpret_cast<std::uint32_t*>(before + y * stride);
            auto* o = reinterpret_cast<std::uint32_t*>(out + (y - box.top) * outStride);
            for (int x = box.left; x < box.right; ++x) {
                bool changed = (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
                o[x - box.left] = changed ? (0xFF000000u | a[x]) : 0;
                b[x] = a[x];
            }
        }
        cairo_surface_mark_dirty(layer);
        cairo_surface_mark_dirty(shown_);
        cairo_save(pdfCr_);
        toPrintableArea();
        cairo_set_source_surface(pdfCr_, layer, box.left, box.top);
        cairo_pattern_set_filter(cairo_get_source(pdfCr_), CAIRO_FILTER_NEAREST);
        cairo_paint(pdfCr_);
        cairo_restore(pdfCr_);
        // Kept until the page is written: a layer destroyed earlier would be copied by the
        // document first.
        layers_.push_back(layer);
    }

    // The PDF's points (from the paper's corner) become the device's pixels (from the printable
    // area's).
    void toPrintableArea()
    {
        cairo_scale(pdfCr_, 72.0 / dpi_, 72.0 / dpi_);
        cairo_translate(pdfCr_, offset_, offset_);
    }

    void dropLayers()
    {
        for (cairo_surface_t* layer : layers_)
            cairo_surface_destroy(layer);
        layers_.clear();
    }

    PrinterInfo printer_;
    int dpi_;
    int paperWidth_;
    int paperHeight_;
    int offset_;  // the printable area's distance from the paper's edges
    int width_;   // the printable area
    int height_;
    cairo_surface_t* raster_ = nullptr;
    cairo_surface_t* shown_ = nullptr;
    RECT dirty_{};  // drawn since the last copy into the PDF
    std::vector<cairo_surface_t*> layers_;  // copied into the page being printed
    bool page_ = false;
    cairo_surface_t* pdf_ = nullptr;
    cairo_t* pdfCr_ = nullptr;
    std::string name_;
    std::string folder_;
    std::string temp_;
    std::string output_;
};

// The printer device behind a DC, with ERROR_INVALID_HANDLE for any other DC.
PrinterDevice* printerOf(HDC hdc, std::shared_ptr<DeviceContext>& dc)
{
    dc = findDcOrError(hdc);
    auto* device = dc ? dynamic_cast<PrinterDevice*>(dc->device.get()) : nullptr;
    if (dc && !device)
        SetLastError(ERROR_INVALID_HANDLE);
    return device;
}

}  // namespace

HDC createPrinterDc(const char*, const char* device, const char*, const DEVMODEA* mode)
{
    auto printer = device ? Printers::find(device) : std::nullopt;
    if (!printer) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    int paperSize = printer->paperSize;
    int dpi = printer->resolution;
    bool landscape = false;
    if (mode) {
        if ((mode->dmFields & DM_PAPERSIZE) && mode->dmPaperSize > 0)
            paperSize = mode->dmPaperSize;
        if ((mode->dmFields & DM_PRINTQUALITY) && mode->dmPrintQuality >= 72 &&
            mode->dmPrintQuality <= 600)
            dpi = mode->dmPrintQuality;
        landscape = (mode->dmFields & DM_ORIENTATION) && mode->dmOrientation == DMORIENT_LANDSCAPE;
    }
    SIZE paper = Printers::paperSize(paperSize);
    if (landscape)
        std::swap(paper.cx, paper.cy);
    auto dc = std::make_shared<DeviceContext>(DeviceContext::Kind::Printer);
    dc->device = std::make_shared<PrinterDevice>(*printer, paper, dpi);
    return addDc(dc);
}

}  // namespace platform::gui

using namespace platform::gui;

int StartDocA(HDC hdc, const DOCINFOA* info)
{
    std::shared_ptr<DeviceContext> dc;
    auto* printer = printerOf(hdc, dc);
    if (!printer)
        return SP_ERROR;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return SP_ERROR;
    }
    return printer->startDoc(*info);
}

int StartPage(HDC hdc)
{
    std::shared_ptr<DeviceContext> dc;
    auto* printer = printerOf(hdc, dc);
    return printer ? printer->startPage(*dc) : SP_ERROR;
}

int EndPage(HDC hdc)
{
    std::shared_ptr<DeviceContext> dc;
    auto* printer = printerOf(hdc, dc);
    return printer ? printer->endPage(*dc) : SP_ERROR;
}

int EndDoc(HDC hdc)
{
    std::shared_ptr<DeviceContext> dc;
    auto* printer = printerOf(hdc, dc);
    return printer ? printer->endDoc(*dc) : SP_ERROR;
}

int AbortDoc(HDC hdc)
{
    std::shared_ptr<DeviceContext> dc;
    auto* printer = printerOf(hdc, dc);
    return printer ? printer->abortDoc(*dc) : SP_ERROR;
}
