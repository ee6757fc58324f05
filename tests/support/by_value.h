// PartitionInfo is byte-packed: its fields are not aligned, so a reference
// to one (which gtest's comparisons and emplace_back take) is undefined
// behaviour. ByValue(rec.lbaStart) hands over a copy instead.
#pragma once

template <typename T>
constexpr T ByValue(T value)
{
    return value;
}
