// Whether this test was built with AddressSanitizer: its shadow memory
// needs more address space than any cap a test sets, and freed memory stays
// resident, so tests that cap or measure memory skip that check there.
#pragma once

constexpr bool sanitizerBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}
