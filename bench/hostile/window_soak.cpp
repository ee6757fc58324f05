// The window under long use, offscreen: 100,000 pointer moves over the
// partition bar and 1,000 represents alternating between two drives, with
// the resident memory before and after. Prints the figures; exits 1 when
// anything failed or the memory grew by more than the allowance.
//
//   QT_QPA_PLATFORM=offscreen window_soak [MOVES] [REPRESENTS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/resources.h"
#include "app_test_support.h"
#include "partition/image/demo_disk.h"
#include "ui/test_input.h"

namespace {

using namespace apptest;
using Clock = std::chrono::steady_clock;

// Growth beyond this between the two measurements counts as a leak: far
// above what allocator caches move, far below what a leak per move or per
// represent would add up to over these counts.
constexpr long kAllowanceKiB = 4096;

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = -1;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            break;
        }
        status.ignore(1 << 10, '\n');
    }
    return value;
}

// The second drive: a 500 GiB disk with an extended partition of 60
// logical partitions, so that the two drives differ in every segment.
DiskPtr ManyLogicals()
{
    auto disk = std::make_shared<MemoryDisk>(500ull << 30);
    std::uint8_t types[60];
    std::uint32_t sizes[60];
    static constexpr std::uint8_t kTypes[] = {0x83, 0x07, 0x82, 0x0B, 0x0C};
    for (int k = 0; k < 60; ++k) {
        types[k] = kTypes[k % 5];
        sizes[k] = 8u << 20;  // 4 GiB each
    }
    WriteEntry(disk->At(0), 0, {.type = 0x07, .relativeSectors = 2048, .sectorCount = 100u << 20,
                                .active = true, .absoluteStart = 2048});
    WriteLogicalChain(*disk, 1, 0x0F, (100u << 20) + 2048, 600u << 20, types, sizes, 60);
    return disk;
}

struct Figures {
    long rssStart = 0, rssBefore = 0, rssAfter = 0;
    double movesSeconds = 0, representsSeconds = 0;
    int detailsShown = 0;
    int captionsSeen = 0;
    bool ok = true;
};

void Soak(HWND dlg, int moves, int represents, Figures* f)
{
    CComboBox& drives = DriveList(dlg);
    // The button is pressed with the pointer: the dialog's item is a plain
    // CWnd, which may not be taken for a CButton.
    CWnd* represent = Item(dlg, IDC_REPRESENT);
    CRect button;
    represent->GetClientRect(&button);
    CRect bar;
    Item(dlg, IDC_DRAWBAR)->GetClientRect(&bar);
    const int width = bar.Width();
    if (drives.GetCount() != 2 || width <= 0) {
        std::fprintf(stderr, "window_soak: expected two drives and a bar, found %d drives, bar %d px\n",
                     drives.GetCount(), width);
        f->ok = false;
        return;
    }
    auto representDrive = [&](int k) {
        drives.SetCurSel(k % 2);
        uitest::Click(represent->m_hWnd, button.Width() / 2, button.Height() / 2);
        uitest::PumpEvents();
    };
    // Warm-up, so that the first measurement already holds what the run
    // keeps for good: fonts, glyph caches, both drives' records.
    for (int k = 0; k < 20; ++k) {
        representDrive(k);
        for (int x = 0; x < width; x += 7)
            HoverBar(dlg, x);
    }
    f->rssBefore = ResidentKiB();

    auto t0 = Clock::now();
    for (int k = 0; k < moves; ++k) {
        // Back and forth across the bar and a little beyond both ends.
        int x = k % (2 * (width + 20));
        HoverBar(dlg, x <= width + 20 ? x - 10 : 2 * (width + 20) - x - 10);
        f->detailsShown += !Details(dlg).empty();
    }
    auto t1 = Clock::now();
    std::string last;
    for (int k = 0; k < represents; ++k) {
        representDrive(k);
        std::string caption = Caption(dlg);
        f->captionsSeen += caption != last;
        last = caption;
    }
    auto t2 = Clock::now();
    f->rssAfter = ResidentKiB();
    f->movesSeconds = std::chrono::duration<double>(t1 - t0).count();
    f->representsSeconds = std::chrono::duration<double>(t2 - t1).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int moves = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int represents = argc > 2 ? std::atoi(argv[2]) : 1000;
    Figures f;
    f.rssStart = ResidentKiB();
    auto demo = std::make_shared<MemoryDisk>();
    BuildDemoDisk(*demo);
    if (!UseDrives({demo, ManyLogicals()})) {
        std::fprintf(stderr, "window_soak: cannot publish the drives\n");
        return 1;
    }
    DialogRun run = RunMainDialog([&](HWND dlg) { Soak(dlg, moves, represents, &f); });
    const long growth = f.rssAfter - f.rssBefore;
    std::printf("pointer moves:   %d in %.2f s (%.0f per second), details shown after %d\n", moves,
                f.movesSeconds, moves / f.movesSeconds, f.detailsShown);
    std::printf("represents:      %d in %.2f s (%.0f per second), caption changed %d times\n", represents,
                f.representsSeconds, represents / f.representsSeconds, f.captionsSeen);
    std::printf("resident memory: %ld KiB at start, %ld KiB before, %ld KiB after (%+ld KiB)\n", f.rssStart,
                f.rssBefore, f.rssAfter, growth);
    std::printf("error boxes:     %zu\n", run.boxes.size());
    bool ok = f.ok && run.boxes.empty() && f.detailsShown == moves && f.captionsSeen == represents &&
              growth <= kAllowanceKiB;
    std::printf("%s\n", ok ? "soak passed" : "soak FAILED");
    return ok ? 0 : 1;
}
