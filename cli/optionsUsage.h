// vardelo-export's --help text: the usage line and the option list made
// from the option table (options.h) and the format table, around the
// paragraphs that explain the program.
#pragma once

#include <string>

std::string usageText();
