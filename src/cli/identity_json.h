// The JSON listing's "identity" of a drive: which physical disk it is, as
// the system and the drive's own table tell it; null for what is unknown.
#pragma once

#include "cli/json_writer.h"
#include "disk/drive_identity.h"
#include "drive/drive_report.h"

void WriteIdentity(JsonWriter& w, const DriveIdentity& id, const DriveTables& tables);
