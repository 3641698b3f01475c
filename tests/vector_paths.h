// SPDX-License-Identifier: MIT
// The processor paths of the array functions that this machine can run,
// for the tests of the vector code: each is called by name in turn.
#ifndef KVT_TESTS_VECTOR_PATHS_H
#define KVT_TESTS_VECTOR_PATHS_H

#include "../cdf/array_paths.h"

#include <vector>

namespace kvt_test {

inline std::vector<kvt_detail::Path> available_paths()
{
    std::vector<kvt_detail::Path> paths;
    for (const kvt_detail::Path p : {kvt_detail::Path::portable, kvt_detail::Path::avx2}) {
        if (kvt_detail::path_available(p)) {
            paths.push_back(p);
        }
    }
    return paths;
}

inline const char* path_name(kvt_detail::Path p)
{
    return p == kvt_detail::Path::avx2 ? "avx2" : "portable";
}

} // namespace kvt_test

#endif
