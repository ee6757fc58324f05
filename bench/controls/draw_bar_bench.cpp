// The partition bar's SetItems (scaling, the quadratic exchange ordering,
// colour alternation) and one paint (a brush per segment), with 10, 100
// and 1000 segments, in a window on the offscreen platform.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "controls/draw_bar.h"
#include "ui/dialog.h"
#include "ui/dialog_template.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace {

const ControlTemplate kControls[] = {
    {1000, ControlKind::Static, "Draw bar", 7, 7, 310, 57, SS_NOTIFY | WS_BORDER,
     WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME},
};
const DialogTemplate kTemplate = {9701, "Bench", 324, 80, "MS Shell Dlg", 8, WS_POPUP | WS_CAPTION, 0, kControls, 1};

class BenchWindow : public CDialog {
public:
    BenchWindow() : CDialog(kTemplate.id) { RegisterDialogTemplate(&kTemplate); }
    DrawBarConfig config{};
    CMyDrawBar bar{&config};

protected:
    void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 1000, bar); }
};

// Segments in reverse order of start, as the ordering's worst case, with
// runs of equal colours so that the alternation has work to do.
std::vector<DrawBarItem> Segments(int n)
{
    std::vector<DrawBarItem> items;
    for (int i = n - 1; i >= 0; --i) {
        DrawBarItem item{};
        item.a_start = i * 1000.0;
        item.a_end = i * 1000.0 + 900.0;
        item.index = i;
        item.color = (i / 3) % 2 ? 0x1400C8 : 0x00C814;
        items.push_back(item);
    }
    return items;
}

BenchWindow& Window()
{
    static BenchWindow* window = [] {
        auto* w = new BenchWindow;
        w->config.fullHeight = true;
        w->config.alternateColors = true;
        w->Create();
        // The window must be exposed before a repaint reaches it.
        uitest::PumpEvents();
        w->bar.Init();
        return w;
    }();
    return *window;
}

void BM_SetItems(benchmark::State& state)
{
    BenchWindow& w = Window();
    std::vector<DrawBarItem> items = Segments(static_cast<int>(state.range(0)));
    w.config.totalUnits = static_cast<std::uint64_t>(state.range(0)) * 1000;
    for (auto _ : state) {
        w.bar.SetItems(items.data(), static_cast<unsigned>(items.size()));
        benchmark::DoNotOptimize(w.bar.Items().data());
    }
}
BENCHMARK(BM_SetItems)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The repaint the dialog asks for after SetItems: background, then one
// brush and one fill per segment, into the window's backing store.
void BM_Paint(benchmark::State& state)
{
    BenchWindow& w = Window();
    std::vector<DrawBarItem> items = Segments(static_cast<int>(state.range(0)));
    w.config.totalUnits = static_cast<std::uint64_t>(state.range(0)) * 1000;
    w.bar.SetItems(items.data(), static_cast<unsigned>(items.size()));
    w.bar.Init();
    int painted = 0;
    for (auto _ : state) {
        w.bar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        ++painted;
    }
    // A paint that did not happen would measure nothing: an unpainted
    // static shows the dialog's face colour.
    WindowImage image = GrabWindow(w.bar);
    if (image.Empty() || image.At(image.width / 2, 1) == 0xF0F0F0)
        state.SkipWithError("the bar did not paint");
    benchmark::DoNotOptimize(painted);
}
BENCHMARK(BM_Paint)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
