/*
 * Turns a list of findings into text and into exit status bits, all from the severity of each
 * finding. The counts line tallies the list once per severity, and the box text puts the finding
 * lines under that counts line. Nothing is stored between calls, and findings keep the order they
 * came in.
 */
#include "drive/check_texts.h"

#include <cinttypes>
#include <cstdint>

#include "base/format_text.h"

namespace {

// "1 error", "0 errors", "3 errors".
std::string Counted(std::size_t count, const char* noun)
{
    // The cast makes the argument match PRIu64 where size_t is narrower than 64 bits.
    return FormatText("%" PRIu64 " %s%s", static_cast<std::uint64_t>(count), noun, count == 1 ? "" : "s");
}

std::size_t CountOf(const std::vector<Finding>& findings, FindingSeverity severity)
{
    std::size_t count = 0;
    for (const Finding& f : findings)
        count += f.severity == severity ? 1 : 0;
    return count;
}

}  // namespace

std::string FindingCountsText(const std::vector<Finding>& findings)
{
    if (findings.empty())
        return "no problems found";
    return Counted(CountOf(findings, FindingSeverity::Error), "error") + ", " +
           Counted(CountOf(findings, FindingSeverity::Warning), "warning") + ", " +
           Counted(CountOf(findings, FindingSeverity::Note), "note");
}

std::string FindingLine(const Finding& finding)
{
    return std::string("  ") + FindingSeverityName(finding.severity) + " " + FindingCodeName(finding.code) + ": " +
           finding.text;
}

std::string CheckBoxText(const std::vector<Finding>& findings, const std::vector<std::string>& unchecked)
{
    // The empty case is worded here because FindingCountsText would give it in lower case and
    // without the full stop.
    std::string text = findings.empty() ? "No problems found." : FindingCountsText(findings);
    for (const Finding& f : findings) {
        text += '\n';
        text += FindingLine(f);
    }
    for (const std::string& line : unchecked) {
        text += "\n  ";
        text += line;
    }
    return text;
}

int CheckStatusBits(const std::vector<Finding>& findings)
{
    int bits = 0;
    // Bits are or-ed in, so three errors and one warning give 4 | 8 = 12, and a list of notes
    // alone gives 0.
    for (const Finding& f : findings) {
        if (f.severity == FindingSeverity::Error)
            bits |= kCheckErrorBit;
        else if (f.severity == FindingSeverity::Warning)
            bits |= kCheckWarningBit;
    }
    return bits;
}
