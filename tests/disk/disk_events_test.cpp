// Which of udev's notices make the window read the drive list again.
#include <gtest/gtest.h>

#include "disk/disk_events.h"

namespace {

TEST(DiskEvents, OnlyWholeBlockDisksAddedRemovedOrChangedCount)
{
    struct Case {
        DiskEvent event;
        bool counts;
    } cases[] = {
        {{"add", "block", "disk"}, true},     // a USB disk plugged in
        {{"remove", "block", "disk"}, true},  // and pulled out
        {{"change", "block", "disk"}, true},  // a loop device attached or detached
        {{"add", "block", "partition"}, false},
        {{"change", "block", "partition"}, false},
        {{"bind", "block", "disk"}, false},
        {{"add", "usb", "usb_device"}, false},
        {{"add", "block", ""}, false},
        {{"", "block", "disk"}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWholeDiskEvent(c.event), c.counts)
            << c.event.action << " " << c.event.subsystem << " " << c.event.devtype;
}

// Tests put their own source in place of the system's, and take it away.
TEST(DiskEvents, ATestsFactoryStandsInForTheSystemsSource)
{
    class Fixed : public DiskEventSource {
    public:
        int Descriptor() const override { return 42; }
        bool TakeWholeDiskEvents() override { return true; }
    };
    SetDiskEventSourceFactory([] { return std::make_unique<Fixed>(); });
    std::unique_ptr<DiskEventSource> source = OpenDiskEventSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->Descriptor(), 42);
    SetDiskEventSourceFactory({});
    source = OpenDiskEventSource();
    if (source != nullptr) {
        EXPECT_NE(source->Descriptor(), 42) << "the system's again";
    }
}

}  // namespace
