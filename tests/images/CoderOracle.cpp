#include "tests/images/CoderOracle.h"

#include <algorithm>
#include <stdexcept>

namespace kez::test {

namespace {

// s: Qe(s), D(s), E(s), as the coder's table lists them.
struct StateRow {
    int s, qe, d, e;
};
constexpr StateRow kStates[30] = {
    {0, 0x0AC1, 0, 11},  {1, 0x0A81, 1, 11},  {2, 0x0A01, 1, 11},  {3, 0x0901, 1, 11},
    {4, 0x0701, 1, 11},  {5, 0x0681, 1, 11},  {6, 0x0601, 1, 10},  {7, 0x0501, 2, 10},
    {8, 0x0481, 2, 10},  {9, 0x0441, 2, 10},  {10, 0x0381, 2, 10}, {11, 0x0301, 2, 10},
    {12, 0x02C1, 2, 9},  {13, 0x0281, 2, 9},  {14, 0x0241, 2, 9},  {15, 0x0181, 2, 9},
    {16, 0x0121, 2, 8},  {17, 0x00E1, 2, 8},  {18, 0x00A1, 2, 7},  {19, 0x0071, 2, 7},
    {20, 0x0059, 2, 6},  {21, 0x0053, 2, 6},  {22, 0x0027, 2, 5},  {23, 0x0017, 2, 4},
    {24, 0x0013, 3, 4},  {25, 0x000B, 2, 3},  {26, 0x0007, 3, 3},  {27, 0x0005, 2, 2},
    {28, 0x0003, 3, 1},  {29, 0x0001, 2, 0}};

// S(c) and M(c), sixteen contexts a line.
constexpr int kS[8][16] = {
    {29, 17, 29, 18, 29, 15, 22, 15, 20, 12, 22, 1, 22, 22, 22, 18},
    {5, 16, 15, 4, 7, 13, 17, 8, 9, 18, 7, 12, 16, 29, 7, 22},
    {22, 10, 12, 18, 22, 6, 3, 7, 17, 4, 15, 4, 9, 7, 4, 4},
    {15, 22, 20, 15, 18, 18, 13, 8, 3, 29, 4, 22, 7, 29, 4, 29},
    {22, 12, 29, 10, 22, 11, 29, 3, 15, 18, 22, 5, 20, 17, 22, 10},
    {4, 3, 10, 4, 15, 9, 4, 9, 4, 4, 3, 7, 12, 18, 14, 22},
    {29, 3, 29, 18, 22, 3, 20, 11, 18, 16, 16, 7, 14, 14, 10, 4},
    {22, 22, 29, 22, 18, 16, 11, 22, 16, 22, 17, 29, 18, 29, 17, 29}};
constexpr int kM[8][16] = {{0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0, 1},
    {0, 1, 0, 0, 0, 1, 0, 0, 1, 1, 0, 1, 1, 1, 1, 1},
    {0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 1, 1, 1},
    {0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 0, 1, 1, 1, 1, 1},
    {0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1},
    {0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1},
    {0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0},
    {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}};

struct Context {
    bool run;
    int s;
    int mps;

    int estimate() const { return run ? 1 << kStates[s].e : kStates[s].qe; }
    void afterMps() { s = std::min(s + 1, 29); }
    void afterLps()
    {
        if (!run && s == 0)
            mps = 1 - mps;
        s -= kStates[s].d;
    }
};

std::vector<Context> initialContexts()
{
    std::vector<Context> contexts(128);
    for (int c = 0; c < 128; ++c)
        contexts[std::size_t(c)] = {c == 0 || c == 3 || c == 124 || c == 127, kS[c / 16][c % 16],
                                    kM[c / 16][c % 16]};
    return contexts;
}

int contextOf(const Bitmap& image, int x, int y)
{
    int c = 0;
    for (int dx = -2; dx <= 2; ++dx)
        c = c << 1 | image.at(x + dx, y - 1);
    return c << 2 | image.at(x - 2, y) << 1 | image.at(x - 1, y);
}

// The coding interval in exact arithmetic, as the coder's rules define it: its top T and its
// width A, both in units of 2^-(12 + j) after j doublings, so that T starts at 0x1000 (the whole
// unit interval) and every step is a subtraction or a doubling of whole numbers. T is kept as
// bits, most significant first: a doubling appends a zero, a subtraction borrows from the end.
class ExactInterval {
public:
    ExactInterval() : top_(13, 0) { top_[0] = 1; }

    void code(Context& cx, int bit)
    {
        const std::int64_t q = cx.estimate();
        if (bit == cx.mps) {
            width_ -= q;  // the MPS keeps the upper part of the interval
            if (width_ < 0x1000) {
                doubleUntilWhole();
                cx.afterMps();
            }
        } else {
            subtract(top_, width_ - q);  // the LPS takes the lower part, Q wide
            width_ = q;
            doubleUntilWhole();
            cx.afterLps();
        }
    }

    // The bottom of the interval, T - A, as the bits after the binary point without trailing
    // zeros: the value an encoder that finishes at the bottom must write.
    std::vector<std::uint8_t> bottom() const
    {
        std::vector<std::uint8_t> bits = top_;
        subtract(bits, width_);
        if (bits[0] != 0)
            throw std::runtime_error("the interval reaches 1");
        bits.erase(bits.begin());
        while (!bits.empty() && bits.back() == 0)
            bits.pop_back();
        return bits;
    }

private:
    static void subtract(std::vector<std::uint8_t>& bits, std::int64_t value)
    {
        int borrow = 0;
        for (std::size_t at = bits.size(); at-- > 0 && (value != 0 || borrow != 0);) {
            int difference = bits[at] - int(value & 1) - borrow;
            borrow = difference < 0;
            bits[at] = std::uint8_t(difference & 1);
            value >>= 1;
        }
        if (value != 0 || borrow != 0)
            throw std::runtime_error("the interval fell below 0");
    }

    void doubleUntilWhole()
    {
        while (width_ < 0x1000) {
            width_ *= 2;
            top_.push_back(0);
        }
    }

    std::vector<std::uint8_t> top_;
    std::int64_t width_ = 0x1000;
};

// The bits of V after the binary point, exactly: every byte from the second on is added at its
// place, carries running up into the bytes before it.
std::vector<std::uint8_t> fractionBits(const std::vector<std::uint8_t>& coded, std::size_t extra)
{
    std::vector<std::size_t> place;  // bits before each byte's top bit
    std::size_t offset = 0;
    for (std::size_t k = 1; k < coded.size(); ++k) {
        place.push_back(offset);
        offset += coded[k] == 0xFF ? 7 : 8;
    }
    std::vector<std::uint8_t> bits(offset + 8 + extra, 0);
    for (std::size_t k = 1; k < coded.size(); ++k) {
        // Add the byte's value at bits place .. place + 7 (bit place + 7 is its least significant).
        int carry = 0;
        for (int t = 7; t >= 0; --t) {
            std::size_t at = place[k - 1] + std::size_t(t);
            int sum = bits[at] + (coded[k] >> (7 - t) & 1) + carry;
            bits[at] = std::uint8_t(sum & 1);
            carry = sum >> 1;
        }
        for (std::size_t at = place[k - 1]; carry && at-- > 0;) {
            int sum = bits[at] + carry;
            bits[at] = std::uint8_t(sum & 1);
            carry = sum >> 1;
        }
        if (carry)
            throw std::runtime_error("coded value reaches 1");
    }
    return bits;
}

}  // namespace

std::uint8_t Bitmap::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0;
    return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)];
}

std::vector<std::uint8_t> Bitmap::packed() const
{
    const int stride = (width + 7) / 8;
    std::vector<std::uint8_t> rows(std::size_t(stride) * std::size_t(height), 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y))
                rows[std::size_t(y * stride + x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    return rows;
}

Bitmap Bitmap::unpack(const std::vector<std::uint8_t>& rows, int width, int height)
{
    Bitmap image(width, height);
    const int stride = (width + 7) / 8;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.set(x, y, rows[std::size_t(y * stride + x / 8)] >> (7 - x % 8) & 1);
    return image;
}

std::vector<std::uint8_t> exactCodeValue(const Bitmap& image)
{
    ExactInterval interval;
    auto contexts = initialContexts();
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            interval.code(contexts[std::size_t(contextOf(image, x, y))], image.at(x, y));
    return interval.bottom();
}

std::vector<std::uint8_t> codedValue(const std::vector<std::uint8_t>& coded)
{
    auto bits = fractionBits(coded, 0);
    while (!bits.empty() && bits.back() == 0)
        bits.pop_back();
    return bits;
}

Bitmap oracleDecode(const std::vector<std::uint8_t>& coded, int width, int height)
{
    const auto v = fractionBits(coded, 64 + std::size_t(width) * std::size_t(height) * 14);
    std::size_t next = 0;  // index of the next bit of V to shift in
    std::int64_t a = 0x1000;
    std::int64_t w = 0;  // floor(V x 0x1000 x 2^j)
    for (; next < 12; ++next)
        w = w * 2 + v[next];
    std::int64_t g = w - 0x1000;  // G = floor(V x 0x1000 x 2^j) - T, with T = 0x1000 at first

    auto doubleUntilWhole = [&] {
        while (a < 0x1000) {
            a *= 2;
            g = g * 2 + v[next++];  // both floor(V ...) and T double; V's next bit comes in
        }
    };

    Bitmap image(width, height);
    auto contexts = initialContexts();
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Context& cx = contexts[std::size_t(contextOf(image, x, y))];
            const std::int64_t q = cx.estimate();
            if (g + a - q >= 0) {
                image.set(x, y, cx.mps);
                a -= q;
                if (a < 0x1000) {
                    doubleUntilWhole();
                    cx.afterMps();
                }
            } else {
                image.set(x, y, 1 - cx.mps);
                g += a - q;  // T = T - (A - Q)
                a = q;
                doubleUntilWhole();
                cx.afterLps();
            }
            if (g < -a || g >= 0)
                throw std::runtime_error("code value left the interval");
        }
    }
    return image;
}

Bitmap noise(int width, int height, double ink, std::mt19937& random)
{
    Bitmap image(width, height);
    std::bernoulli_distribution coin(ink);
    for (auto& p : image.pixels)
        p = coin(random) ? 1 : 0;
    return image;
}

Bitmap lineArt(int width, int height, std::mt19937& random)
{
    Bitmap image(width, height);
    auto uniform = [&](int n) { return int(random() % unsigned(std::max(n, 1))); };
    auto plot = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < width && y < height)
            image.set(x, y, 1);
    };
    auto line = [&](int x0, int y0, int x1, int y1, int thickness) {
        const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
        for (int i = 0; i <= steps; ++i)
            for (int t = 0; t < thickness; ++t)
                plot(x0 + (x1 - x0) * i / steps + t, y0 + (y1 - y0) * i / steps + t);
    };
    const int area = width * height;
    for (int n = 0; n < area / 40000 + 2; ++n) {  // boxes
        int x = uniform(width), y = uniform(height), w = uniform(width / 3),
            h = uniform(height / 3);
        int t = 1 + uniform(3);
        line(x, y, x + w, y, t);
        line(x, y + h, x + w, y + h, t);
        line(x, y, x, y + h, t);
        line(x + w, y, x + w, y + h, t);
    }
    for (int n = 0; n < area / 20000 + 2; ++n)  // leader lines, some slanted
        line(uniform(width), uniform(height), uniform(width), uniform(height), 1 + uniform(2));
    for (int n = 0; n < area / 3000 + 1; ++n) {  // letters: a few strokes in a 7 x 10 cell
        int x = uniform(width), y = uniform(height);
        for (int s = 0; s < 3; ++s)
            line(x + uniform(7), y + uniform(10), x + uniform(7), y + uniform(10), 1);
    }
    for (int n = 0; n < area / 200000 + 1; ++n) {  // a filled block
        int x = uniform(width), y = uniform(height), w = uniform(60), h = uniform(40);
        for (int dy = 0; dy < h; ++dy)
            for (int dx = 0; dx < w; ++dx)
                plot(x + dx, y + dy);
    }
    return image;
}

}  // namespace kez::test
