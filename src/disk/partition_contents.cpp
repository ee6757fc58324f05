#include "disk/partition_contents.h"

std::string ContentsUsageName(const std::string& probeUsage)
{
    // libblkid says "filesystem", "crypto", "raid" or "other" already; any
    // word it may add later is "other" here, so that the names stay four.
    if (probeUsage == "filesystem" || probeUsage == "crypto" || probeUsage == "raid")
        return probeUsage;
    return "other";
}
