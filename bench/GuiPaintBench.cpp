// Painting a window on the headless display: 100 lines of text and a 1000 x 1000 one-bit
// bitmap stretched to half its size, as the article and image windows do. Each iteration is one
// frame: invalidate, WM_PAINT, BeginPaint, draw, EndPaint. The frame rate is reported as
// "frames/s"; the text and the bitmap are also measured alone.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/gui/Window.h"

namespace {

constexpr int kBitmapSize = 1000;
constexpr int kLines = 100;

// Shared between the benchmarks and the window procedure: paintFrames sets the two switches, and
// paintProc reads them at each WM_PAINT.
struct Scene {
    std::vector<unsigned char> info;  // BITMAPINFO of the one-bit picture
    std::vector<unsigned char> bits;
    HFONT font = nullptr;
    bool text = true;
    bool bitmap = true;
};

Scene& scene()
{
    static Scene s = [] {
        Scene scene;
        // The header is followed by a palette of two entries. Zero filling leaves entry 0 black,
        // and entry 1 is set to white below.
        scene.info.assign(sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD), 0);
        // The positive height makes the bitmap bottom-up: row 0 of the bits is the lowest row on
        // screen, so the diagonal rises from left to right.
        auto* h = reinterpret_cast<BITMAPINFOHEADER*>(scene.info.data());
        *h = {sizeof(BITMAPINFOHEADER), kBitmapSize, kBitmapSize, 1, 1, BI_RGB, 0, 0, 0, 0, 0};
        auto* colors = reinterpret_cast<RGBQUAD*>(scene.info.data() + sizeof *h);
        colors[1] = {255, 255, 255, 0};
        // Rows are padded to a multiple of four bytes: 1000 pixels need 125 bytes, and (1031 / 32)
        // * 4 gives 128.
        size_t stride = ((kBitmapSize + 31) / 32) * 4;
        // All ones is a white picture; the loop clears bits to draw in black. The leftmost pixel
        // is the highest bit, so x = 10 clears 0x20 in byte 1.
        scene.bits.assign(stride * kBitmapSize, 0xFF);
        // A line drawing: a grid and a diagonal, one pixel wide.
        for (int y = 0; y < kBitmapSize; ++y)
            for (int x = 0; x < kBitmapSize; ++x)
                if (x % 50 == 0 || y % 50 == 0 || x == y)
                    scene.bits[y * stride + x / 8] &= static_cast<unsigned char>(~(0x80 >> (x % 8)));
        scene.font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                 "MS Sans Serif");
        return scene;
    }();
    return s;
}

LRESULT paintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    Scene& s = scene();
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    // Drawn from x = 520 at 500 pixels wide, so it ends at 1020, inside the 1030 pixels of the
    // window.
    if (s.bitmap)
        StretchDIBits(hdc, 520, 0, kBitmapSize / 2, kBitmapSize / 2, 0, 0, kBitmapSize,
                      kBitmapSize, s.bits.data(), reinterpret_cast<BITMAPINFO*>(s.info.data()),
                      DIB_RGB_COLORS, SRCCOPY);
    if (s.text) {
        HGDIOBJ old = SelectObject(hdc, s.font);
        SetBkMode(hdc, TRANSPARENT);
        char line[96];
        for (int i = 0; i < kLines; ++i) {
            // The longest line has 54 characters, well below the buffer's 96, so n is the length
            // actually written and can go to TextOutA.
            int n = std::snprintf(line, sizeof line,
                                  "Line %03d: remove the four bolts and lift the cover off", i);
            // The last line starts at 4 + 99 * 15 = 1489, still inside the window's height of
            // 1520.
            TextOutA(hdc, 4, 4 + i * 15, line, n);
        }
        // The old font goes back before EndPaint releases the device context.
        SelectObject(hdc, old);
    }
    // BeginPaint has cleared the update region; a handler without this pair would be sent WM_PAINT
    // again and again.
    EndPaint(hwnd, &ps);
    return 0;
}

HWND window()
{
    static HWND hwnd = [] {
        // The screen is made taller than the 1520-pixel window, so that the window fits on it
        // whole.
        platform::Screen::setSize(1280, 1600);
        WNDCLASSA wc{};
        wc.lpfnWndProc = paintProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = "BenchWindow";
        RegisterClassA(&wc);
        return CreateWindowA("BenchWindow", "Bench", WS_POPUP | WS_VISIBLE, 0, 0, 1030, 1520,
                             nullptr, nullptr, nullptr, nullptr);
    }();
    return hwnd;
}

void paintFrames(benchmark::State& state, bool text, bool bitmap)
{
    HWND hwnd = window();
    // The first access also builds the scene, which keeps the font and the bitmap out of the timed
    // loop.
    scene().text = text;
    scene().bitmap = bitmap;
    for (auto _ : state) {
        // TRUE has the background erased with the white brush, so each frame starts from an empty
        // window. UpdateWindow then paints before it returns, which makes one iteration one frame.
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    }
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PaintTextAndHalvedBitmap(benchmark::State& state) { paintFrames(state, true, true); }
void BM_PaintTextOnly(benchmark::State& state) { paintFrames(state, true, false); }
void BM_PaintHalvedBitmapOnly(benchmark::State& state) { paintFrames(state, false, true); }

}  // namespace

BENCHMARK(BM_PaintTextAndHalvedBitmap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintTextOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintHalvedBitmapOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
