// The program's string table: resource texts registered by id.
#pragma once

#include <string>

// The text must live for the whole run (a constant).
void RegisterString(int id, const char* text);
// False, with *out emptied, when no string has that id.
bool LoadStringResource(int id, std::string* out);
