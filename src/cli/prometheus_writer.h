// slicewatcher-list --format prometheus: each drive's check in Prometheus's
// text exposition format (version 0.0.4), as node_exporter's textfile
// collector reads it. Every series is labelled with the drive's path and a
// durable id; the series of one metric stand together under its HELP and
// TYPE lines, so the drives are gathered first and written at the end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "partition/finding.h"

struct PrometheusDrive {
    std::string path;
    // byId, else the GPT disk GUID, else the MBR signature, else the path.
    std::string id;
    bool readable = false;
    std::vector<Finding> findings;
    std::size_t partitions = 0;
    std::optional<std::uint64_t> unallocatedBytes;  // with --contents
    std::optional<bool> kernelAgrees;                // for a block device
    double checkSeconds = 0;
};

// A label value as the format wants it: backslash, double quote and line
// feed escaped, and any byte that is not part of valid UTF-8 as U+FFFD.
std::string PrometheusLabelValue(const std::string& text);

// The whole exposition: HELP and TYPE, then the series, for every metric.
std::string PrometheusText(const std::vector<PrometheusDrive>& drives);
