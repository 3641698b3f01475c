// SPDX-License-Identifier: MIT
// kvt-fit's block maxima: every number comes from kvt_blocks_maxima.
#include "blocks.h"

#include <charconv>
#include <cstdio>
#include <stdexcept>

namespace kvt_fit_cli {

namespace {

// The shortest text that reads back as the same double.
std::string shortest(double v)
{
    // The shortest form of a double takes at most 24 characters, as -2.2250738585072014e-308 does,
    // so 64 always suffice and no error needs checking. std::to_chars writes no terminating zero,
    // hence the string built from buf up to r.ptr.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Frees a result of kvt_blocks_maxima on every way out.
struct Owned {
    // The braces zero the struct, so its pointers are never indeterminate. Keep an Owned where it
    // is declared: a copy would hand the same arrays to kvt_blocks_free twice.
    kvt_blocks b{};
    ~Owned() { kvt_blocks_free(&b); }
};

} // namespace

// Failures leave as exceptions, and *report is written only once the cut has succeeded, so a
// caller never sees half a report.
std::vector<double> block_maxima(const std::vector<double>& t, const std::vector<double>& x,
                                 const std::vector<unsigned long>& lines, const std::string& name,
                                 const std::string& rule, double min_coverage,
                                 BlockReport* report)
{
    kvt_blocks_rule r;
    if (kvt_blocks_rule_parse(rule.c_str(), &r) != KVT_BLOCKS_OK) {
        throw std::runtime_error("--block: '" + rule + "' is not a block rule");
    }
    // Set after the parse, which writes to r, so that the caller's fraction is the one in force.
    r.min_coverage = min_coverage;
    Owned out;
    const int status = kvt_blocks_maxima(t.data(), x.data(), t.size(), &r, &out.b);
    // index names the offending entry of t, and lines turns it into the input line for a name:line
    // message. Without a line for it, the general message below serves.
    if (status == KVT_BLOCKS_DUPLICATE_TIME && out.b.index < lines.size()) {
        throw std::runtime_error(name + ":" + std::to_string(lines[out.b.index]) +
                                 ": a time given before (a record holds one value per time)");
    }
    if (status != KVT_BLOCKS_OK) {
        throw std::runtime_error(std::string("cannot cut the record into blocks: ") +
                                 kvt_blocks_status_message(status));
    }
    report->rule = rule;
    report->min_coverage = out.b.min_coverage;
    report->step = out.b.step;
    report->used = out.b.n_kept;
    report->dropped.clear();
    for (std::size_t i = 0; i < out.b.n_blocks; ++i) {
        if (!out.b.blocks[i].kept) {
            report->dropped.push_back(out.b.blocks[i]);
        }
    }
    // The values are copied out here because out's destructor frees the array behind maxima on
    // return.
    return std::vector<double>(out.b.maxima, out.b.maxima + out.b.n_kept);
}

std::string blocks_json(const BlockReport& report)
{
    std::string s = "{\"rule\": \"" + report.rule + "\", \"min_coverage\": " +
                    shortest(report.min_coverage) + ", \"step\": " + shortest(report.step) +
                    ", \"used\": " + std::to_string(report.used) + ", \"dropped\": [";
    for (std::size_t i = 0; i < report.dropped.size(); ++i) {
        s += i ? ", " : "";
        s += "{\"block\": " + std::to_string(report.dropped[i].label) +
             ", \"coverage\": " + shortest(report.dropped[i].coverage) + "}";
    }
    return s + "]}";
}

std::string blocks_table(const BlockReport& report)
{
    std::string s = "Blocks (" + report.rule + ", kept with coverage >= " +
                    shortest(report.min_coverage) + " of the steps of " + shortest(report.step) +
                    " d): " + std::to_string(report.used) + " used, " +
                    std::to_string(report.dropped.size()) + " dropped\n";
    for (std::size_t i = 0; i < report.dropped.size(); ++i) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3g", report.dropped[i].coverage);
        // Six blocks stand on a line. With 8 dropped, i = 0 and i = 6 open a line, i = 5 closes
        // the first, and i = 7, being the last, closes the second.
        s += (i % 6 == 0 ? "  dropped: " : ", ") + std::to_string(report.dropped[i].label) +
             " (" + buf + ")";
        s += (i % 6 == 5 || i + 1 == report.dropped.size()) ? "\n" : "";
    }
    return s;
}

void warn_if_raw_record(const std::vector<double>& t)
{
    kvt_blocks_rule r;
    kvt_blocks_rule_parse("year", &r);
    Owned out;
    // The times are passed as the values too, since only the step is wanted. A failed cut gives no
    // warning, because && stops before step is read.
    if (kvt_blocks_maxima(t.data(), t.data(), t.size(), &r, &out.b) == KVT_BLOCKS_OK &&
        out.b.step < 300) {
        std::fprintf(stderr,
                     "kvt-fit: warning: the times are %s days apart (median): the data look like "
                     "a raw record rather than block maxima; --block year fits annual maxima\n",
                     shortest(out.b.step).c_str());
    }
}

} // namespace kvt_fit_cli
