// SPDX-License-Identifier: MIT
// kvt-fit on a raw record: the block maxima that it fits (through
// kvt_blocks_maxima), how it reports them, and its warning for a record
// fitted as if it were block maxima.
#ifndef KVT_FIT_BLOCKS_H
#define KVT_FIT_BLOCKS_H

#include <kvt_blocks.h>

#include <string>
#include <vector>

namespace kvt_fit_cli {

struct BlockReport {
    std::string rule;             // as given to --block
    double min_coverage = KVT_BLOCKS_DEFAULT_COVERAGE;
    double step = 0;              // days, inferred
    std::size_t used = 0;         // blocks kept
    std::vector<kvt_block> dropped;
};

// The maxima of the blocks kept, in time order.  t and x as read (x NaN
// where missing), lines[i] the input line of entry i, name the input's name;
// an error (duplicate time, too few times) throws std::runtime_error with
// the message for the user.
std::vector<double> block_maxima(const std::vector<double>& t, const std::vector<double>& x,
                                 const std::vector<unsigned long>& lines, const std::string& name,
                                 const std::string& rule, double min_coverage,
                                 BlockReport* report);

// The JSON object of the key "blocks".
std::string blocks_json(const BlockReport& report);

// The table's lines about the blocks.
std::string blocks_table(const BlockReport& report);

// A warning on standard error where times with sub-annual spacing (a lower
// median difference under 300 days) are fitted without --block.
void warn_if_raw_record(const std::vector<double>& t);

} // namespace kvt_fit_cli

#endif // KVT_FIT_BLOCKS_H
