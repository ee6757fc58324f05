// The drives of a run, as the command line of either program names them:
// the sample disk, the paths given, or the machine's whole disks.
#pragma once

#include "drive/drive_args.h"

// Fills the program's drive map (DriveMap::Get()) from the command line: first how image files are read
// (their sector sizes), then the sample disk with --demo (the GPT one first
// with --gpt), else the paths given as drives 0, 1, ... in order, else the
// machine's whole disks, of which *systemDrivesFound (where given) gets the
// number found (0 when none were looked for). False when the sample disk
// could not be built.
bool SelectDrives(const DriveArgs& args, int* systemDrivesFound = nullptr);
