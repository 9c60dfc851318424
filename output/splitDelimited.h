// Splits a text into its fields, as a vertex text splits into column, row
// and height.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Empties target, then appends the fields of text separated by delimiter;
// blanks before a field are skipped. target must not be null.
void SplitDelimited(char delimiter, std::string_view text, std::vector<std::string> *target);
