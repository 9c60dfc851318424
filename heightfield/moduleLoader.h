// Finds a symbol of one of our modules, libraries loaded on first use:
// beside the program in a build tree, in the library folder once installed.
#pragma once

// The symbol, or nullptr when the module or the symbol is not there.
void *moduleSymbol(const char *moduleName, const char *symbol);
