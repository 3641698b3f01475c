/* SPDX-License-Identifier: MIT */
/* kvt_fit.h as a C99 compiler without anonymous unions reads it (the test
 * compiles this file with the GCC and Clang macros undefined): the state is
 * then the named member kvt_state_, at the offset of the anonymous union. */
#include <kvt_fit.h>

#include <stddef.h>

typedef char state_follows_index[offsetof(kvt_fit_gumbel1, kvt_state_) ==
                                         offsetof(kvt_fit_gumbel1, index) + sizeof(size_t)
                                     ? 1
                                     : -1];
typedef char same_size[sizeof(kvt_fit_gumbel1) == offsetof(kvt_fit_gumbel1, kvt_state_) + 64 ? 1 : -1];

int scale_exp(const kvt_fit_gumbel1* f);
int scale_exp(const kvt_fit_gumbel1* f)
{
    return f->kvt_state_.state.scale_exp + (int)f->kvt_state_.internal_[0];
}
