// The texts of a check: the counts with their singular forms, a finding's
// line, the window's box, and the exit status bits.
#include <gtest/gtest.h>

#include "drive/check_texts.h"

namespace {

// Builds one finding for each code, in the order given and all with the same text. No severity is
// passed in, so the counts expected below rest on the severity MakeFinding gives to each code.
std::vector<Finding> Made(std::initializer_list<FindingCode> codes)
{
    std::vector<Finding> found;
    for (FindingCode code : codes)
        found.push_back(MakeFinding(code, std::nullopt, "why"));
    return found;
}

TEST(CheckTexts, CountsSayOneInTheSingular)
{
    using enum FindingCode;
    // Zero takes the plural like two or more do, so "1" alone drops the s. A severity that occurs
    // sets its bit however often it occurs: two errors and two warnings still give just the two
    // bits, and notes leave the status at 0.
    const struct {
        std::vector<Finding> findings;
        const char* counts;
        int bits;
    } kCases[] = {
        {{}, "no problems found", 0},
        {Made({Overlap}), "1 error, 0 warnings, 0 notes", kCheckErrorBit},
        {Made({GptBackupMisplaced}), "0 errors, 1 warning, 0 notes", kCheckWarningBit},
        {Made({NotMibAligned}), "0 errors, 0 warnings, 1 note", 0},
        {Made({Overlap, PastEnd, EbrLinkOutside, HybridMbr, ActiveCount, PmbrSize, GptRevision}),
         "2 errors, 2 warnings, 3 notes", kCheckErrorBit | kCheckWarningBit},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FindingCountsText(c.findings), c.counts);
        EXPECT_EQ(CheckStatusBits(c.findings), c.bits) << c.counts;
    }
}

TEST(CheckTexts, ALineAndTheBoxHoldSeverityCodeAndText)
{
    // The two leading spaces belong to the line itself, which is why the box below shows its
    // findings indented under the counts. Lines are joined by newlines with none after the last,
    // and an empty list gives a sentence of its own instead of the counts.
    const Finding f = MakeFinding(FindingCode::GptBackupMisplaced, std::nullopt, "the disk grew");
    EXPECT_EQ(FindingLine(f), "  warning gpt-backup-misplaced: the disk grew");
    EXPECT_EQ(CheckBoxText({}), "No problems found.");
    EXPECT_EQ(CheckBoxText({f, MakeFinding(FindingCode::NotMibAligned, 0, "off")}),
              "0 errors, 1 warning, 1 note\n  warning gpt-backup-misplaced: the disk grew\n  note not-mib-aligned: off");
    // What could not be checked follows, as the listing says it.
    EXPECT_EQ(CheckBoxText({f}, {"GPT entries not checked: the GPT is not valid"}),
              "0 errors, 1 warning, 0 notes\n  warning gpt-backup-misplaced: the disk grew\n"
              "  GPT entries not checked: the GPT is not valid");
}

}  // namespace
