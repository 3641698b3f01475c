// SPDX-License-Identifier: MIT
// Reader for data/hard_inputs.txt: one call per line,
//   Pinv|Qinv|P|Q  p  a  b   # comment
// (p is the probability for the quantiles and the level x for P and Q)
// with C hex floats (or inf / nan).  Blank lines and '#' comments are skipped.
#ifndef KVT_TESTS_HARD_INPUTS_H
#define KVT_TESTS_HARD_INPUTS_H

#include <string>
#include <vector>

namespace kvt_test {

struct HardInput {
    bool upper;        // Qinv or Q if true, Pinv or P otherwise
    bool distribution; // P or Q
    double p, a, b;
    std::string comment;
    int line;
};

// Throws std::runtime_error on a missing file or a malformed line.
std::vector<HardInput> read_hard_inputs(const std::string& path);

} // namespace kvt_test

#endif
