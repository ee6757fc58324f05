// The Prometheus exposition's own rules: label values escaped and kept
// valid UTF-8, each metric's series together under one HELP and one TYPE
// line, and the series that only some drives have left out where none has.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "cli/prometheus_writer.h"

namespace {

TEST(PrometheusWriter, LabelValuesAreEscapedAndValidUtf8)
{
    EXPECT_EQ(PrometheusLabelValue("/dev/sda"), "/dev/sda");
    EXPECT_EQ(PrometheusLabelValue("a\\b\"c\nd"), "a\\\\b\\\"c\\nd");
    EXPECT_EQ(PrometheusLabelValue("disk-\xC3\xA9.img"), "disk-\xC3\xA9.img");
    // A stray byte, a cut sequence and an overlong form each become U+FFFD.
    EXPECT_EQ(PrometheusLabelValue("x\xFFy"), "x\xEF\xBF\xBDy");
    EXPECT_EQ(PrometheusLabelValue("x\xE2\x82"), "x\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_EQ(PrometheusLabelValue("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(PrometheusWriter, EachMetricOnceWithItsSeriesTogether)
{
    PrometheusDrive bad;
    bad.path = "/dev/sdb";
    bad.id = "/dev/disk/by-id/wwn-0x5";
    bad.readable = true;
    Finding overlap;
    overlap.code = FindingCode::Overlap;
    overlap.severity = FindingSeverity::Error;
    overlap.partition = 1;
    bad.findings = {overlap};
    bad.partitions = 2;
    bad.kernelAgrees = false;
    bad.checkSeconds = 0.5;
    PrometheusDrive gone;
    gone.path = "x.img";
    gone.id = "x.img";
    const std::string text = PrometheusText({bad, gone});
    std::istringstream lines(text);
    std::map<std::string, int> helps, types;
    std::string line, last;
    std::vector<std::string> order;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string hash, kind, name;
        if (line.rfind("# ", 0) == 0) {
            words >> hash >> kind >> name;
            (kind == "HELP" ? helps : types)[name]++;
            continue;
        }
        name = line.substr(0, line.find('{'));
        if (name != last)
            order.push_back(name);
        last = name;
        EXPECT_EQ(types.count(name), 1u) << "a series before its TYPE: " << line;
    }
    for (const auto& [name, count] : types)
        EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(helps, types);
    // Each metric's series in one run, so no name comes back later.
    std::map<std::string, int> runs;
    for (const std::string& name : order)
        EXPECT_EQ(++runs[name], 1) << name;
    EXPECT_NE(text.find("slicewatcher_drive_readable{drive=\"x.img\",id=\"x.img\"} 0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("slicewatcher_finding{drive=\"/dev/sdb\",id=\"/dev/disk/by-id/wwn-0x5\",code=\"overlap\","
                        "severity=\"error\",partition=\"1\"} 1\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("slicewatcher_kernel_agrees{drive=\"/dev/sdb\",id=\"/dev/disk/by-id/wwn-0x5\"} 0\n"),
              std::string::npos);
    // No drive read with --contents: no unallocated series, nor its HELP.
    EXPECT_EQ(text.find("slicewatcher_unallocated_bytes"), std::string::npos);
    // A drive that could not be read has no counts of what it holds.
    EXPECT_EQ(text.find("slicewatcher_partitions{drive=\"x.img\""), std::string::npos);
}

}  // namespace
