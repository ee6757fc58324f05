// Every JSON listing that a C++ test makes is checked against the listing's
// schema (docs/slicewatcher-list.schema.json) by the same validator that the
// Python tests use: where SLICEWATCHER_KEPT_LISTINGS names a directory (CTest
// sets it for the tests that make listings), KeepListing writes the document
// there, named after the test that made it, and the test kept_listings,
// which CTest runs after all of them, validates every file. Without the
// variable nothing is written.
#pragma once

#include <string_view>

// Keeps one whole JSON document of slicewatcher-list for the schema check.
void KeepListing(std::string_view json);
