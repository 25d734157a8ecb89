// Line removal on the unpacked form of bilevel images: one byte per pixel, bit 0 ink, bit 1
// visited (or part of a candidate), bit 2 candidate dash.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

#include "images/library/ImageOps.h"
#include "images/library/PixelBuffer.h"

namespace kez::imageops {

namespace {

// Erases lines from bilevel images, either solid ones by length of run or dashed ones by grouping
// small, similar shapes. Both entry points at the end accept only 1-bit images with pixels, unpack
// them to a byte per pixel and work on the flag bits through UnpackedImage. removeLines runs the
// solid-line filter and packs the image again. removeDashedLines can run that filter first, then
// makes ink the minority, collects dash-like shapes, groups them into lines and clears the
// members, leaving the image unpacked. The least vertical run is shared by both and outlives each
// call.
constexpr std::uint8_t kInk = 1;
constexpr std::uint8_t kVisited = 2;
constexpr std::uint8_t kCandidate = 4;

// Directions in the order they are tried, with their least run of ink that makes a line.
struct Direction {
    int rowStep;
    int columnStep;
    int minimumRun;
};

// Width and height are copied at construction while rows are looked up through the image on each
// access. It must be built after unPackRaster, since at() takes one byte per pixel and checks no
// bounds; ink() does check them and reports no ink outside.
class UnpackedImage {
public:
    explicit UnpackedImage(tagHybridImage& image)
        : image_(image), width_(image.header.biWidth), height_(image.rowCount)
    {
    }
    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int y, int x) const { return y >= 0 && x >= 0 && y < height_ && x < width_; }
    std::uint8_t& at(int y, int x) { return image_.rows[y][x]; }
    bool ink(int y, int x) { return inside(y, x) && (at(y, x) & kInk); }

private:
    tagHybridImage& image_;
    int width_;
    int height_;
};

// Clears the ink of the 4-connected shape around (y, x), one row span at a time. Holds at most
// 10000 pending spans; what lies beyond dropped ones stays.
void eraseShape(UnpackedImage& img, int y, int x)
{
    struct Span {
        int y, left, right;
    };
    constexpr std::size_t kMaxPending = 10000;
    std::vector<Span> pending;
    // Widens from one ink pixel to the whole horizontal run, clears it and queues it. Clearing
    // before queueing keeps a run from being found twice. The right end is returned so that the
    // caller's loop can resume after the run.
    auto clearSpanAt = [&](int row, int column) {
        int left = column, right = column;
        while (img.ink(row, left - 1))
            --left;
        while (img.ink(row, right + 1))
            ++right;
        for (int c = left; c <= right; ++c)
            img.at(row, c) &= std::uint8_t(~kInk);
        if (pending.size() < kMaxPending)
            pending.push_back({row, left, right});
        return right;
    };
    clearSpanAt(y, x);
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        // Both neighbouring rows are searched, even the one the span was reached from, because a
        // span may reach beyond its parent and touch other ink there. Rows -1 and height() need no
        // test, as ink() is false for them.
        for (int row : {span.y - 1, span.y + 1})
            for (int c = span.left; c <= span.right; ++c)
                if (img.ink(row, c))
                    c = clearSpanAt(row, c);
    }
}

// The least run down that makes a line. Process-wide: a call that names one (removeLines, or
// the dashed-line filter's own line filter) keeps it for the calls after that name none.
std::atomic<int> g_verticalMinimum{35};

// Stores a non-zero request and returns the value in force; 0 only reads it. After a call with 50,
// a call with 0 gives 50.
int verticalMinimum(int asked)
{
    if (asked != 0)
        g_verticalMinimum = asked;
    return g_verticalMinimum;
}

// Every direction leads to pixels scanned later, so a straight run is first met at its starting
// pixel and counting forward from there is enough. The visited marks left here are not read by
// this filter.
void removeLinesFilter(UnpackedImage& img, int verticalMinimum)
{
    const Direction directions[4] = {
        {1, 0, verticalMinimum}, {0, 1, 80}, {1, -1, 35}, {1, 1, 35}};
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            if (!(img.at(y, x) & kInk))
                continue;
            img.at(y, x) |= kVisited;
            for (const Direction& d : directions) {
                if (!img.ink(y + d.rowStep, x + d.columnStep))
                    continue;
                // The pixel and its neighbour are already known to be ink, hence 2. Run and k stay
                // equal: for a minimum of 35 the last pixel tested is at k = 34, the 35th of the
                // run. A minimum of 2 or less is met by any two neighbours.
                int run = 2;
                for (int k = 2; run < d.minimumRun; ++k, ++run) {
                    const int ry = y + k * d.rowStep, rx = x + k * d.columnStep;
                    if (!img.ink(ry, rx))
                        break;
                    img.at(ry, rx) |= kVisited;
                }
                if (run >= d.minimumRun) {
                    // The start pixel loses its ink here, so the remaining directions have nothing
                    // left to measure.
                    eraseShape(img, y, x);
                    break;
                }
            }
        }
    }
}

// The bounding box of one ink shape, edges included. Aligned and similar are scratch flags, valid
// only while detectDashedLines handles one seed; vertical and member last.
struct Candidate {
    int left, right, top, bottom;
    std::uint8_t flags;  // bit 0 vertical, 1 aligned, 2 similar size, 3 member of a line

    static constexpr std::uint8_t kVertical = 1, kAligned = 2, kSimilar = 4, kMember = 8;
    bool vertical() const { return flags & kVertical; }
    // The range along the line, and the one across it.
    std::pair<int, int> along() const
    {
        return vertical() ? std::pair{top, bottom} : std::pair{left, right};
    }
    std::pair<int, int> across() const
    {
        return vertical() ? std::pair{left, right} : std::pair{top, bottom};
    }
};

// Ink shapes (8-connected) whose box is long and thin enough to be a dash: their pixels are
// marked as candidates and their boxes recorded.
std::vector<Candidate> markDashCandidates(UnpackedImage& img, tagHybridImage& image,
                                          const DashedLineParameters& p)
{
    std::vector<Candidate> candidates;
    candidates.reserve(100);
    std::vector<std::pair<int, int>> shape, pending;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Ink already visited belongs to a shape handled earlier, so each shape is collected
            // once. This relies on the caller having cleared older visited marks.
            if ((img.at(y, x) & (kInk | kVisited)) != kInk)
                continue;
            shape.clear();
            pending.assign(1, {y, x});
            img.at(y, x) |= kVisited;
            Candidate box{x, x, y, y, 0};
            while (!pending.empty()) {
                auto [py, px] = pending.back();
                pending.pop_back();
                shape.push_back({py, px});
                box.left = std::min(box.left, px), box.right = std::max(box.right, px);
                box.top = std::min(box.top, py), box.bottom = std::max(box.bottom, py);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (img.inside(py + dy, px + dx) &&
                            (img.at(py + dy, px + dx) & (kInk | kVisited)) == kInk) {
                            // Marked when queued rather than when taken out, so that a pixel with
                            // several ink neighbours enters the list once.
                            img.at(py + dy, px + dx) |= kVisited;
                            pending.push_back({py + dy, px + dx});
                        }
            }
            const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
            // The short side is at least 1, so the ratio below never divides by zero. A box of 12
            // x 2 has ratio 6 and passes a candidateRatio of 5 if 12 reaches the minimum length.
            const int longSide = std::max(w, h), shortSide = std::min(w, h);
            if (longSide < p.minCandidateParameter ||
                double(longSide) / shortSide < p.candidateRatio)
                continue;
            // A square box counts as horizontal.
            box.flags = h > w ? Candidate::kVertical : 0;
            for (auto [py, px] : shape)
                img.at(py, px) |= kCandidate;
            candidates.push_back(box);
        }
    }
    // Marking colours: visited paper, visited ink, candidate, candidate ink, removed dash.
    image.palette[2] = RGBQUAD{192, 192, 192, 0};
    // The palette index is the flag byte itself: 3 is kInk | kVisited, and 6 is the kVisited |
    // kCandidate that removeDashedLines writes over a removed dash.
    image.palette[3] = RGBQUAD{64, 64, 64, 0};
    image.palette[4] = RGBQUAD{0, 255, 255, 0};
    image.palette[5] = RGBQUAD{255, 0, 0, 0};
    image.palette[6] = RGBQUAD{0, 0, 255, 0};
    return candidates;
}

bool contains(std::pair<int, int> range, double v) { return v >= range.first && v <= range.second; }
double middle(std::pair<int, int> range) { return (range.first + range.second) / 2.0; }

// Takes each dash not yet in a line as a seed, gathers the free dashes of the same direction that
// match it in position and size, and marks those standing close enough together. Members are
// passed over afterwards, so a dash joins one line at most.
void detectDashedLines(std::vector<Candidate>& candidates, const DashedLineParameters& p)
{
    for (Candidate& s : candidates) {
        if (s.flags & Candidate::kMember)
            continue;
        // The seed matches itself, so it is gathered with the others below.
        s.flags |= Candidate::kAligned | Candidate::kSimilar;
        const int sw = s.right - s.left + 1, sh = s.bottom - s.top + 1;
        for (Candidate& t : candidates) {
            if (&t == &s || t.vertical() != s.vertical() || (t.flags & Candidate::kMember))
                continue;
            // The test is mutual: across ranges 10..12 and 11..14 fail, because 11 lies in the
            // second but 12.5 is outside the first.
            if (contains(t.across(), middle(s.across())) &&
                contains(s.across(), middle(t.across())))
                t.flags |= Candidate::kAligned;
            const int tw = t.right - t.left + 1, th = t.bottom - t.top + 1;
            // The column tolerance applies to widths and the row tolerance to heights, whichever
            // way the dashes run. Widths 20 and 16 differ by 4 and pass at 0.25, which allows 5.
            if (std::abs(sw - tw) <= p.columnTolerance * std::max(sw, tw) &&
                std::abs(sh - th) <= p.rowTolerance * std::max(sh, th))
                t.flags |= Candidate::kSimilar;
        }
        std::vector<Candidate*> line;
        for (Candidate& t : candidates)
            if ((t.flags & (Candidate::kAligned | Candidate::kSimilar)) ==
                (Candidate::kAligned | Candidate::kSimilar))
                line.push_back(&t);
        // Along the line by start: ranges that do not overlap keep their order.
        std::stable_sort(line.begin(), line.end(),
            [](const Candidate* a, const Candidate* b) { return a->along() < b->along(); });
        const std::size_t run = p.runCount > 0 ? std::size_t(p.runCount) : 0;
        // A window of runCount dashes slides along the line, and overlapping windows mark longer
        // lines whole. With runCount 3 and five dashes of which only the last gap is too wide, the
        // first four become members. A count of 1 accepts every dash, 0 or less none.
        for (std::size_t start = 0; run > 0 && start + run <= line.size(); ++start) {
            std::size_t closeGaps = 0;
            for (std::size_t i = start; i + 1 < start + run; ++i) {
                const auto a = line[i]->along(), b = line[i + 1]->along();
                const int longer = std::max(a.second - a.first + 1, b.second - b.first + 1);
                // The distance runs from last pixel to first pixel, one more than the blank pixels
                // between. Dashes 0..9 and 14..23 are 5 apart and just pass with gapFactor 0.5.
                if (b.first - a.second <= p.gapFactor * longer)
                    ++closeGaps;
            }
            if (closeGaps == run - 1)
                for (std::size_t i = start; i < start + run; ++i)
                    line[i]->flags |= Candidate::kMember;
        }
        // The next seed must start without this one's matches.
        for (Candidate& t : candidates)
            t.flags &= std::uint8_t(~(Candidate::kAligned | Candidate::kSimilar));
    }
}

// Counts whole seconds from its construction, so each one is declared right before the step it
// times.
class Stopwatch {
public:
    int seconds() const { return int(std::time(nullptr) - start_); }

private:
    std::time_t start_ = std::time(nullptr);
};

}  // namespace

int removeLines(tagHybridImage& image, int minimumLength)
{
    if (image.header.biBitCount != 1 || !hasPixels(image))
        return -1;
    unPackRaster(image);
    UnpackedImage img(image);
    removeLinesFilter(img, verticalMinimum(minimumLength));
    packRaster(image, 1);
    return 0;
}

int removeDashedLines(tagHybridImage& image, const DashedLineParameters& p)
{
    if (image.header.biBitCount != 1 || !hasPixels(image))
        return -1;
    auto say = [&](const char* text) {
        if (p.verbose) {
            std::fputs(text, stdout);
            // The progress texts lack a newline, so without the flush they might appear only after
            // the step.
            std::fflush(stdout);
        }
    };
    auto done = [&](const Stopwatch& clock) {
        if (p.verbose)
            std::printf("done. (%d seconds)\n", clock.seconds());
    };
    if (p.verbose)
        std::printf("\nImage is (%d, %d) @ %d\n\n", image.header.biWidth, image.rowCount,
                    image.header.biBitCount);
    say("running BrimoltImage::unPackRaster()...  ");
    unPackRaster(image);
    say("done\n");
    UnpackedImage img(image);

    if (p.lineFilterLength != 0) {
        say("running global ::removeLinesFilter()...  ");
        Stopwatch clock;
        removeLinesFilter(img, verticalMinimum(p.lineFilterLength));
        done(clock);
    }

    long long ink = 0;
    // Reduces each byte to its ink bit while counting. This also drops the line filter's visited
    // marks, which would make markDashCandidates skip that ink.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            ink += img.at(y, x) &= kInk;
    // With 600 ink pixels out of 1000, 600 > 400 inverts the image; an even split is left alone.
    if (ink > (long long)img.width() * img.height() - ink) {  // ink is always the minority
        say("Negating...\n");
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.at(y, x) ^= kInk;
    }

    say("running mark_dash_candidates()...  ");
    Stopwatch marking;
    std::vector<Candidate> candidates = markDashCandidates(img, image, p);
    done(marking);

    say("running detect_dashed_lines()... ");
    Stopwatch detecting;
    detectDashedLines(candidates, p);
    if (p.verbose) {
        const auto members = std::count_if(candidates.begin(), candidates.end(),
            [](const Candidate& c) { return (c.flags & Candidate::kMember) != 0; });
        std::printf(" (%d/%d) dashes-line segments. ", int(members), int(candidates.size()));
        std::fflush(stdout);
    }
    done(detecting);

    say("running mark_dashed_lines()... ");
    Stopwatch erasing;
    for (const Candidate& c : candidates) {
        if (!(c.flags & Candidate::kMember))
            continue;
        // All ink has been visited by now, so everything inked within the box goes, including
        // parts of other shapes that reach into it.
        for (int y = c.top; y <= c.bottom; ++y)
            for (int x = c.left; x <= c.right; ++x)
                if ((img.at(y, x) & (kInk | kVisited)) == (kInk | kVisited))
                    img.at(y, x) = kVisited | kCandidate;
    }
    done(erasing);

    // Leaves plain 0 and 1 bytes; otherwise the marks stay and show in the colours set by
    // markDashCandidates.
    if (p.clearMarks)
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                img.at(y, x) &= kInk;
    return 0;
}

}  // namespace kez::imageops
