#include "cli/compare_run.h"

#include <cstdio>

#include "base/terminal_text.h"
#include "cli/console_text.h"
#include "cli/drive_listing.h"
#include "cli/json_reader.h"
#include "cli/listing_compare.h"
#include "drive/check_texts.h"

int RunCompare(const CompareRequest& request)
{
    JsonValue savedDocument;
    std::vector<ListedDrive> saved;
    std::string error;
    if (!ReadJsonFile(request.savedFile, &savedDocument, &error) || !ListedDrives(savedDocument, &saved, &error)) {
        // The reason may quote the file (a key twice): made safe for a terminal as the name is.
        PrintText(stderr, "slicewatcher-list: %s: %s\n", TerminalText(request.savedFile).c_str(),
                  TerminalText(error).c_str());
        return kCheckUsageBit;
    }
    savedDocument = JsonValue{};
    // A drive saved in the GPT view is compared in it: its entries, not the
    // protective MBR's one record.
    bool gpt = request.gpt;
    for (const ListedDrive& d : saved)
        gpt = gpt || d.table == "gpt";

    ListingOptions listing;
    listing.json = true;
    listing.gpt = gpt;
    listing.containers = request.containers;
    std::string text;
    const bool allRead = ListDrives(listing, &text);
    JsonValue nowDocument;
    std::vector<ListedDrive> now;
    // The listing just written is read back as the saved one was, so that
    // both sides of the comparison come the same way. The limits are for
    // files; this text is the program's own.
    JsonLimits own;
    own.maxBytes = text.size();
    own.maxValues = SIZE_MAX;
    if (!ParseJson(text, &nowDocument, &error, own) || !ListedDrives(nowDocument, &now, &error)) {
        PrintText(stderr, "slicewatcher-list: the listing of now could not be read back: %s\n", error.c_str());
        return kCheckUnreadBit;
    }
    const Comparison comparison = CompareListings(saved, now);
    WriteText(stdout, request.json ? ComparisonJson(comparison, request.savedFile) : ComparisonText(comparison));
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::perror("slicewatcher-list: writing the output");
        return kOutputFailedStatus;
    }
    if (request.exitZero)
        return 0;
    return (allRead ? 0 : kCheckUnreadBit) | comparison.StatusBits();
}
