// Command routing to the last handler of a long route, and one idle update of a tool bar of 30
// buttons whose states all come from the frame's route.

#include <benchmark/benchmark.h>

#include "platform/framework/ControlBars.h"
#include "platform/framework/Splitter.h"
#include "platform/framework/View.h"
#include "platform/framework/WinApp.h"
#include "platform/gdi/SystemMetrics.h"
#include "platform/os/Clock.h"

namespace {

// Counts the runs of the last handler; reading it after the loop keeps the calls observable.
int g_ran = 0;

class BenchApp : public CWinApp {
public:
    BenchApp() : CWinApp("Bench") {}
};

class BenchView : public CView {
    // The splitter creates its panes from the runtime class, which needs this macro and its
    // counterpart below.
    DECLARE_DYNCREATE(BenchView)
public:
    void OnDraw(CDC*) override {}
    // Answers for the first 15 buttons by the lowest bit of the id: 1001 is enabled, 1002 is
    // disabled.
    void OnUpdateOdd(CCmdUI* ui) { ui->Enable(ui->m_nID & 1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(BenchView, CView)
BEGIN_MESSAGE_MAP(BenchView, CView)
    ON_UPDATE_COMMAND_UI_RANGE(1000, 1014, OnUpdateOdd)
END_MESSAGE_MAP()

// A page and its feature, as programs put in front of a view's map.
class Feature : public CCmdTarget {
public:
    void OnLast() { ++g_ran; }
    DECLARE_MESSAGE_MAP()
};
// The sole entry for 999 in these maps, so a command with that id has to pass the frame, the panes
// and the page before it is handled.
BEGIN_MESSAGE_MAP(Feature, CCmdTarget)
    ON_COMMAND(999, OnLast)
END_MESSAGE_MAP()

class Page : public CCmdTarget {
public:
    Feature feature;
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        // The page's own map goes first; the feature is asked only if the page returns FALSE.
        return CCmdTarget::OnCmdMsg(id, code, extra, info) || feature.OnCmdMsg(id, code, extra, info);
    }
};

class BenchFrame : public CFrameWnd {
public:
    CSplitterWnd splitter;
    CToolBar toolBar;
    Page page;
    BOOL OnCreateClient(CREATESTRUCTA*, CCreateContext* context) override
    {
        // One row of three panes. The chain stops at the first failure and returns FALSE, so later
        // panes are not attempted.
        return splitter.CreateStatic(this, 1, 3) &&
               splitter.CreateView(0, 0, RUNTIME_CLASS(BenchView), CSize(100, 100), context) &&
               splitter.CreateView(0, 1, RUNTIME_CLASS(BenchView), CSize(100, 100), context) &&
               splitter.CreateView(0, 2, RUNTIME_CLASS(BenchView), CSize(100, 100), context);
    }
    // The frame's route, then the splitter's other panes, then the page (and its feature).
    BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override
    {
        if (CFrameWnd::OnCmdMsg(id, code, extra, info))
            return TRUE;
        for (int c = 0; c < 3; ++c) {
            CWnd* pane = splitter.GetPane(0, c);
            // The active view was already asked by the frame's own route above, so it is skipped
            // here.
            if (pane != GetActiveView() && pane->OnCmdMsg(id, code, extra, info))
                return TRUE;
        }
        return page.OnCmdMsg(id, code, extra, info);
    }
    // Tests the bit of value 2, not whether the id is even: 1018 and 1019 are checked, 1020 and
    // 1021 are not.
    void OnUpdateEven(CCmdUI* ui) { ui->SetCheck(ui->m_nID & 2 ? 1 : 0); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BenchFrame, CFrameWnd)
    ON_UPDATE_COMMAND_UI_RANGE(1015, 1029, OnUpdateEven)
END_MESSAGE_MAP()

struct Setup {
    // Declared before the frame pointer and constructed before the body runs, so the application
    // object exists when the first window is created.
    BenchApp app;
    BenchFrame* frame = nullptr;
    Setup()
    {
        platform::Clock::setManual(1'000'000, 1'000'000'000);
        platform::Screen::setSize(1024, 768);
        frame = new BenchFrame;
        // Create calls OnCreateClient, which makes the panes; GetPane on the next line depends on
        // that.
        frame->Create(nullptr, "Bench", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 800, 600));
        frame->SetActiveView(static_cast<CView*>(frame->splitter.GetPane(0, 0)), FALSE);
        frame->toolBar.Create(frame);
        // Ids 1000 to 1014 are answered by the views and 1015 to 1029 by the frame, so each of the
        // 30 buttons has a handler.
        UINT ids[30];
        for (UINT i = 0; i < 30; ++i)
            ids[i] = 1000 + i;
        frame->toolBar.SetButtons(ids, 30);
        // Idle processing starts from the main window, so BM_IdlePass needs this to reach the
        // frame.
        app.m_pMainWnd = frame;
    }
};

// Built on the first call and shared by the three benchmarks, which fetch it before their loops so
// that the setup is not timed.
Setup& setup()
{
    static Setup s;
    return s;
}

void BM_RouteToLastHandler(benchmark::State& state)
{
    BenchFrame* frame = setup().frame;
    for (auto _ : state)
        frame->OnCmdMsg(999, CN_COMMAND, nullptr, nullptr);
    benchmark::DoNotOptimize(g_ran);
}
BENCHMARK(BM_RouteToLastHandler);

void BM_IdleUpdate30Buttons(benchmark::State& state)
{
    BenchFrame* frame = setup().frame;
    // TRUE disables buttons without a handler; here there are none, so the states come from the
    // two range handlers.
    for (auto _ : state)
        frame->toolBar.OnUpdateCmdUI(frame, TRUE);
}
BENCHMARK(BM_IdleUpdate30Buttons);

void BM_IdlePass(benchmark::State& state)
{
    CWinApp& app = setup().app;
    for (auto _ : state)
        app.OnIdle(0);
}
BENCHMARK(BM_IdlePass);

}  // namespace

BENCHMARK_MAIN();
