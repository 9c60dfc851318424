#include "output/splitDelimited.h"

#include <cstdio>
#include <cstdlib>

void SplitDelimited(char delimiter, std::string_view text, std::vector<std::string> *target)
{
    // A caller without a list is a programming error; stop even in release
    // builds rather than write through a null pointer.
    if (!target) {
        std::fputs("SplitDelimited: no target list\n", stderr);
        std::abort();
    }
    target->clear();
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::size_t end = std::min(text.find(delimiter, pos), text.size());
        target->emplace_back(text.substr(pos, end - pos));
        if (end == text.size())
            break;
        pos = end + 1;
        // A delimiter at the very end leaves one empty field after it.
        if (pos == text.size())
            target->emplace_back();
    }
}
