// SPDX-License-Identifier: MIT
// Under UndefinedBehaviorSanitizer (the asan presets) a report must end the
// program, so that the test it happens in fails: this program overflows a
// signed int and says so if it survives.
#include <climits>
#include <cstdio>

int main()
{
    volatile int big = INT_MAX;
    int sum = big + 1;
    std::printf("survived a signed overflow (%d): a sanitizer's report would not fail a test\n", sum);
    return 0;
}
