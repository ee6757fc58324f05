// Names and gdisk type codes of the common GPT partition type GUIDs.
#pragma once

#include <cstdint>

#include "partition/gpt_guid.h"

struct GptTypeRow {
    const char* guid;  // upper case text, as FormatGuid writes it
    const char* name;  // as sfdisk prints it
    const char* code;  // the 4 hex digits gdisk shows
};

// The known rows, followed by a terminator {nullptr, nullptr, nullptr}.
extern const GptTypeRow kGptTypes[];

// "unknown" and "----" for a GUID the table does not hold. The texts live
// for the whole run.
const char* GptTypeName(const GuidBytes& type);
const char* GptTypeCode(const GuidBytes& type);

// The MBR type that gdisk writes for a code: its high byte ("8300" -> 0x83).
// 0 for "----" or anything that is not four hex digits.
std::uint8_t MbrTypeOfGptCode(const char* code);
