/*
 * Renders drive check results as one text, one block of samples per metric. PrometheusText walks
 * the whole vector again for each metric, so drives keep the same order in every block and nothing
 * is kept between calls. Labels builds the drive and id pair of each sample, passing both through
 * PrometheusLabelValue, which relies on Utf8Length to tell whole characters from stray bytes.
 * Metrics with an optional value are dropped altogether when no readable drive has one.
 */
#include "cli/prometheus_writer.h"

#include <cinttypes>
#include <cstdio>
#include <functional>

#include "base/format_text.h"

namespace {

// Length of the valid UTF-8 sequence at s[i], 0 where none starts.
std::size_t Utf8Length(const std::string& s, std::size_t i)
{
    // Plain char may be signed; without the cast, bytes from 0x80 up would turn negative and fail
    // the range tests.
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    std::size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len <= 1)
        return len;
    // Must come before the loop, which reads up to s[i + len - 1]; a sequence cut off by the end
    // of the text counts as invalid.
    if (i + len > s.size())
        return 0;
    // The mask keeps the lead byte's payload bits. For E2 82 AC, len is 3, the mask 0x0F, and cp
    // goes 0x2, 0x82, 0x20AC.
    std::uint32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        if ((b(i + k) & 0xC0) != 0x80)
            return 0;
        cp = cp << 6 | (b(i + k) & 0x3F);
    }
    // Smallest code point for each length, indexed by len. It refuses overlong forms: C0 80
    // decodes to 0, below 0x80. Surrogates and values past 0x10FFFF are refused next.
    static constexpr std::uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kMin[len] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF)
        return 0;
    return len;
}

// more goes in as it stands, so callers pass finished name="value" pairs, without a leading comma.
std::string Labels(const PrometheusDrive& d, const std::string& more = "")
{
    std::string text = "{drive=\"" + PrometheusLabelValue(d.path) + "\",id=\"" + PrometheusLabelValue(d.id) + "\"";
    if (!more.empty())
        text += "," + more;
    return text + "}";
}

void Header(std::string& out, const char* name, const char* type, const char* help)
{
    out += FormatText("# HELP %s %s\n# TYPE %s %s\n", name, help, name, type);
}

// Six significant digits: 0.01234567 becomes 0.0123457, and large values take an exponent.
std::string Number(double value)
{
    return FormatText("%.6g", value);
}

}  // namespace

std::string PrometheusLabelValue(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t len = Utf8Length(text, i);
        // Steps one byte, not a guessed length, so valid text after a bad byte survives. A lone E2
        // 82 at the end gives two replacement characters.
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const char c = text[i];
        if (len == 1 && c == '\\')
            out += "\\\\";
        else if (len == 1 && c == '"')
            out += "\\\"";
        else if (len == 1 && c == '\n')
            out += "\\n";
        else
            out.append(text, i, len);
        i += len;
    }
    return out;
}

std::string PrometheusText(const std::vector<PrometheusDrive>& drives)
{
    std::string out;
    Header(out, "slicewatcher_drive_readable", "gauge", "Whether the drive and its partition table could be read (1) or not (0).");
    for (const PrometheusDrive& d : drives)
        out += "slicewatcher_drive_readable" + Labels(d) + (d.readable ? " 1\n" : " 0\n");

    Header(out, "slicewatcher_findings", "gauge", "The number of findings of the table check, by severity.");
    for (const PrometheusDrive& d : drives) {
        if (!d.readable)
            continue;
        // A severity without findings still gets a sample of 0, so a readable drive has all three
        // series.
        for (FindingSeverity severity : {FindingSeverity::Error, FindingSeverity::Warning, FindingSeverity::Note}) {
            std::size_t count = 0;
            for (const Finding& f : d.findings)
                count += f.severity == severity ? 1 : 0;
            out += "slicewatcher_findings" +
                   Labels(d, FormatText("severity=\"%s\"", FindingSeverityName(severity))) + " " +
                   std::to_string(count) + "\n";
        }
    }

    Header(out, "slicewatcher_finding", "gauge",
           "1 for each finding of the table check; partition is its index among the partitions, empty for the whole disk.");
    // Unlike the counts above, this does not test readable: findings of an unreadable drive are
    // listed too.
    for (const PrometheusDrive& d : drives) {
        for (const Finding& f : d.findings) {
            const std::string partition = f.partition ? std::to_string(*f.partition) : "";
            out += "slicewatcher_finding" +
                   Labels(d, FormatText("code=\"%s\",severity=\"%s\",partition=\"%s\"", FindingCodeName(f.code),
                                        FindingSeverityName(f.severity), partition.c_str())) +
                   " 1\n";
        }
    }

    Header(out, "slicewatcher_partitions", "gauge", "The number of partitions the table lists.");
    for (const PrometheusDrive& d : drives)
        if (d.readable)
            out += "slicewatcher_partitions" + Labels(d) + " " + std::to_string(d.partitions) + "\n";

    // Looks ahead so that HELP and TYPE are not written without a sample under them.
    bool anyUnallocated = false;
    for (const PrometheusDrive& d : drives)
        anyUnallocated = anyUnallocated || (d.readable && d.unallocatedBytes);
    if (anyUnallocated) {
        Header(out, "slicewatcher_unallocated_bytes", "gauge",
               "Bytes in gaps of at least 1 MiB that no partition uses, within the table's usable area.");
        for (const PrometheusDrive& d : drives)
            if (d.readable && d.unallocatedBytes)
                out += "slicewatcher_unallocated_bytes" + Labels(d) + " " + std::to_string(*d.unallocatedBytes) + "\n";
    }

    bool anyKernel = false;
    // Tests whether a value is present, not what it is: a drive holding false still counts and is
    // written as 0.
    for (const PrometheusDrive& d : drives)
        anyKernel = anyKernel || (d.readable && d.kernelAgrees);
    if (anyKernel) {
        Header(out, "slicewatcher_kernel_agrees", "gauge",
               "Whether the partitions the kernel uses are those of the table on the disk (1) or not (0).");
        for (const PrometheusDrive& d : drives)
            if (d.readable && d.kernelAgrees)
                out += "slicewatcher_kernel_agrees" + Labels(d) + (*d.kernelAgrees ? " 1\n" : " 0\n");
    }

    Header(out, "slicewatcher_check_duration_seconds", "gauge", "How long reading and checking the drive took.");
    // Written for unreadable drives as well.
    for (const PrometheusDrive& d : drives)
        out += "slicewatcher_check_duration_seconds" + Labels(d) + " " + Number(d.checkSeconds) + "\n";
    return out;
}
