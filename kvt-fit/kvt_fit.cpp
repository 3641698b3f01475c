// SPDX-License-Identifier: MIT
// kvt-fit: fits the type-1 Gumbel law (or, with --model gev, the generalized
// extreme-value law) to a series of block maxima and prints the estimates and
// the return levels with their intervals.
//
//   kvt-fit [--model gumbel|gev] [--method mle|lmom] [--return-periods 2,10,100,1000] [--level 0.95]
//           [--intervals both|delta|profile|none] [--column NAME|N]
//           [--weights NAME|N] [--delimiter comma|semicolon|tab|pipe] [--na skip|error]
//           [--covariate NAME|N ... [--at VALUE,...]]
//           [--digits N] [--json] [--time-column NAME|N [--block RULE [--min-coverage F]]]
//           [--] [FILE|-]
//
// Input: one value per line, or, with --column, CSV with a header line whose
// column NAME (or the N-th, from 1) holds the values, from a file, a pipe or
// a named pipe.  Blank lines and lines starting with '#' are skipped; every
// other line or field must be a number as parse_number() reads it or a
// missing value as is_missing() does (skipped and counted, or refused with
// --na error), and every number in an option a number.  Results go to
// standard output, diagnostics to standard error prefixed with "kvt-fit: "
// (and the line number); exit status 0 on success, 2 on bad usage or bad
// input (nothing is then printed on standard output).  The table rounds to --digits significant digits
// (7 by default); the JSON prints every number in the shortest form that
// reads back as the same double.
//
// A raw record (--time-column: ISO 8601 times, iso8601.h) is cut into blocks
// by --block and its block maxima fitted (blocks.cpp, through kvt_blocks.h).

#include "number_parser.h"

#include <kvt_fit.h>
#include <kvt_gev_fit.h>
#include <kvt_nonstationary.h>

#include "blocks.h"
#include "iso8601.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace {

// Printed by --help. The defaults quoted in it (return periods 2,10,100,1000, level 0.95, 7
// digits, risk 0.1) are plain text with no link to the initialisers in Options, so a default has
// to be changed in both places.
const char kUsage[] =
    "Usage: kvt-fit [OPTION]... [--] [FILE|-]\n"
    "Fit the type-1 Gumbel law P(x) = exp(-exp(-(x - mu) / beta)) to a series of\n"
    "block maxima (one value per line, or a CSV column) read from FILE or standard\n"
    "input, and print the estimates and the return levels with confidence intervals.\n"
    "\n"
    "  --model gumbel|gev         the Gumbel law (default) or the generalized\n"
    "                             extreme-value law P(x) = exp(-(1 + xi (x - mu) /\n"
    "                             sigma)^(-1/xi)), with the likelihood-ratio test\n"
    "                             of the Gumbel law against it\n"
    "  --method mle|lmom          maximum likelihood (default) or L-moments\n"
    "  --return-periods LIST      return periods T > 1, comma-separated\n"
    "                             (default 2,10,100,1000); q = 1/T per block\n"
    "  --level P                  confidence level in (0, 1) (default 0.95)\n"
    "  --intervals both|delta|profile|exact|all|none\n"
    "                             which intervals to compute: both is delta and\n"
    "                             profile (the default; an L-moment fit has no\n"
    "                             profile interval), exact the exact conditional\n"
    "                             interval of the Gumbel fit (unweighted samples),\n"
    "                             all the three\n"
    "  --column NAME|N            read CSV with a header line, values from the\n"
    "                             column named NAME or the N-th column (from 1)\n"
    "  --weights NAME|N           frequency weights (>= 0, summing to at least 2)\n"
    "                             from the column named NAME or the N-th column\n"
    "  --covariate NAME|N         a column in which the location is linear (repeat\n"
    "                             for up to 8); maximum likelihood, delta intervals\n"
    "  --at LIST                  the covariates' values of the return levels,\n"
    "                             comma-separated (default: the last line's)\n"
    "  --delimiter D              the CSV delimiter: comma, semicolon, tab or pipe\n"
    "                             (or the character itself); by default the one\n"
    "                             of comma, semicolon and tab most frequent in the\n"
    "                             header, outside quotes\n"
    "  --digits N                 significant digits of the table's numbers, 1 to\n"
    "                             17 (default 7; the return periods in full)\n"
    "  --na skip|error            a missing value (an empty CSV field, NA, NaN or\n"
    "                             nan; of the value or the weight) drops its row,\n"
    "                             counted (default), or is an error\n"
    "  --time-column NAME|N       the CSV column of the times of a raw record,\n"
    "                             YYYY-MM-DD[THH:MM[:SS[.fff]]][Z] in UTC\n"
    "  --block RULE               fit the record's block maxima: year,\n"
    "                             water-year:MONTH (10: October to September) or\n"
    "                             season:MONTHS (DJF, or 12,1,2), each labelled by\n"
    "                             the year of its last month\n"
    "  --min-coverage F           keep the blocks with at least this fraction of\n"
    "                             their time steps present (default 0.8)\n"
    "  --levels LIST              return periods of the given levels (comma-\n"
    "                             separated): q = Q(x) per block and T = 1/q, with\n"
    "                             delta and exact intervals of T (Gumbel fit)\n"
    "  --design-life L            a design life of L >= 1 blocks: the level exceeded\n"
    "                             with probability --risk R (default 0.1) within L\n"
    "                             blocks, with its intervals, and each --levels\n"
    "                             level's risk within L blocks\n"
    "  --risk R                   that probability, in (0, 1)\n"
    "  --gof                      goodness-of-fit tests of the Gumbel fit:\n"
    "                             Anderson-Darling, Cramer-von Mises,\n"
    "                             Kolmogorov-Smirnov, probability-plot\n"
    "                             correlation, with p-values for the estimated\n"
    "                             parameters (unweighted samples)\n"
    "  --gof-replicates M         simulated samples behind those p-values\n"
    "                             (default 10000; each costs a fit of n values)\n"
    "  --json                     one JSON object instead of the table, every\n"
    "                             number in the shortest text that reads back as\n"
    "                             the same double\n"
    "  --help                     print this help and exit\n"
    "  --version                  print the version and exit\n"
    "  --                         the end of the options: what follows is the\n"
    "                             file, even one whose name starts with '-'\n"
    "\n"
    "Blank lines and lines starting with '#' are skipped; any other line (or CSV\n"
    "field) that is neither a number nor a missing value is an error.  A number,\n"
    "in the input and in an option alike, is one optional sign, then decimal\n"
    "digits with an optional point and exponent, or 0x and hexadecimal ones with\n"
    "an optional binary exponent; spaces and tabs may surround it (the manual\n"
    "page has the whole rule).\n"
    "Exit status: 0 on success, 2 on bad usage or input.\n";

// std::exit runs no destructors of local objects, so whatever the callers hold, such as an Input's
// mapping, goes back to the system with the process. run() and its helpers compute every result
// before they print, so a failure there leaves standard output empty.
[[noreturn]] void fail(const std::string& message)
{
    std::fprintf(stderr, "kvt-fit: %s\n", message.c_str());
    std::exit(2);
}

// For mistakes on the command line, where the pointer to --help is of use; trouble with the input
// or the fit goes through fail(). Both end with status 2.
[[noreturn]] void usage_error(const std::string& message)
{
    std::fprintf(stderr, "kvt-fit: %s\nTry 'kvt-fit --help' for more information.\n",
                 message.c_str());
    std::exit(2);
}

// The shortest text that reads back as the same double; "null" for a
// non-finite number in JSON, "inf"/"nan" in the table.
std::string number(double v, bool json)
{
    // Handled before std::to_chars, which would write inf or nan: JSON has no such numbers, and a
    // parser would reject the whole object.
    if (!std::isfinite(v)) {
        return json ? "null" : (std::isnan(v) ? "nan" : (v > 0 ? "inf" : "-inf"));
    }
    char buf[64];
    // std::to_chars ignores the locale, so the decimal point is a point everywhere, as JSON
    // requires. The longest result has 24 characters and fits in buf.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Spaces and tabs, the only blanks allowed around a number.
bool is_blank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and is valid no longer than that text. Text made of
// blanks alone gives an empty view. A carriage return is not a blank here; read_values() removes
// it itself.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && is_blank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// The one reader of numbers, for data values and option values alike: true
// and the value in *out when s, less spaces and tabs at either end, is
//
//   [+|-] decimal            digits [. [digits]] [(e|E) [+|-] digits]
//                            or . digits [(e|E) [+|-] digits]
//   [+|-] (0x|0X) hex        hexdigits [. [hexdigits]] [(p|P) [+|-] digits]
//                            or . hexdigits [(p|P) [+|-] digits]
//
// and its value is finite: one sign at most, nothing between it and the
// digits, no other blank.  Method: the sign and the prefix are taken here;
// the first character after them must be a digit or the point, so that what
// std::from_chars then reads in full (chars_format::general, or ::hex after
// the prefix) has no sign of its own and is not "inf" or "nan".  The value is
// rounded to nearest; one whose magnitude is beyond the largest finite double
// is refused, one below the smallest subnormal reads as zero of its sign (from
// strtod, since from_chars leaves those to its caller).
bool parse_number(std::string_view s, double* out)
{
    s = trim(s);
    if (kvt_fit_cli::parse_short_decimal(s, out)) {
        return true; // the common short decimals, the same double (number_parser.h)
    }
    bool negative = false;
    // One sign is taken off here because std::from_chars accepts no plus. A second one stays in s
    // and fails the first-character check below, so "+-5" is refused.
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    std::chars_format format = std::chars_format::general;
    std::string_view digits = s;
    // In hex format std::from_chars expects no prefix, so digits drops it while s keeps it for
    // strtod. For "0x1.8p1", digits is "1.8p1", which reads as 1.5 * 2 = 3.
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        format = std::chars_format::hex;
        digits.remove_prefix(2);
    }
    const bool hex = format == std::chars_format::hex;
    // "inf" and "nan" stop here, as neither begins with a decimal digit, and so does a bare "0x",
    // which leaves digits empty. A lone "." gets past this test, but std::from_chars then reads
    // nothing and the next check refuses it.
    if (digits.empty() || !(digits.front() == '.' ||
                            (hex ? is_hex_digit(digits.front()) : is_digit(digits.front())))) {
        return false;
    }
    const char* const end = digits.data() + digits.size();
    double v = 0;
    const auto r = std::from_chars(digits.data(), end, v, format);
    // Any character left over refuses the whole text, so "12 m" and "1,5" are not read as 12 and
    // 1. Where nothing could be read, r.ptr stays at the start, which differs from end too.
    if (r.ptr != end) {
        return false;
    }
    // std::from_chars leaves v unchanged when out of range, so strtod decides which side it was.
    // It gets s, with the 0x prefix still on. "1e400" becomes infinity and is refused below;
    // "1e-400" becomes 0 and is accepted.
    if (r.ec == std::errc::result_out_of_range) {
        // Too large (infinity from strtod, refused below) or too small
        // (rounded by strtod, to zero below half the smallest subnormal).
        v = std::strtod(std::string(s).c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        return false;
    }
    if (!std::isfinite(v)) {
        return false;
    }
    *out = negative ? -v : v;
    return true;
}

// Splits a CSV line into fields at `delimiter` (double quotes group, "" is
// a quote).
std::vector<std::string> split_csv(std::string_view line, char delimiter = ',')
{
    // One field exists from the start, so a line has one more field than it has delimiters outside
    // quotes: "a," gives "a" and an empty field.
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            // The doubled quote has to be tested before the closing one, or "" would end the
            // group. The line a,"b,""c""" gives the two fields a and b,"c".
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            // Quotes may open in the middle of a field: ab"c,d"e is the single field abc,de. A
            // quote that is never closed runs to the end of the line, delimiters included.
            quoted = true;
        } else if (c == delimiter) {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

// What the command line asks for; the initialisers are the defaults. The flags ending in _given
// tell an option that was typed from one left at its default, so that parse_options() can refuse
// --risk, --min-coverage or --gof-replicates without the option it depends on.
struct Options {
    bool gev = false;
    int method = KVT_FIT_METHOD_MLE;
    // Each is above 1, so q = 1/T stays below 1. Order and duplicates are kept, because the return
    // levels are paired with these periods by index when printed.
    std::vector<double> periods{2, 10, 100, 1000};
    double level = KVT_FIT_DEFAULT_LEVEL;
    // A mask of KVT_FIT_INTERVAL_* bits; 0 means that no interval is wanted.
    unsigned intervals = KVT_FIT_INTERVAL_BOTH;
    bool csv = false;
    std::string column;
    std::string weights; // the weight column, or empty
    char delimiter = 0; // 0: found from the header
    bool na_skip = true;
    bool json = false;
    int digits = 7;
    std::string time_column; // with a raw record, the column of its times
    std::string block;       // the --block rule, or empty
    double min_coverage = KVT_BLOCKS_DEFAULT_COVERAGE;
    bool coverage_given = false;
    std::vector<double> levels; // --levels
    // Zero can serve as the marker because an accepted value is at least 1.
    double design_life = 0.0;   // 0: none asked for
    double risk = 0.1;
    bool risk_given = false;
    bool gof = false;
    std::size_t gof_replicates = KVT_FIT_GOF_DEFAULT_REPLICATES;
    bool replicates_given = false;
    std::string file = "-";
    std::vector<std::string> covariates; // the location's covariate columns
    std::vector<double> at;              // with --at, the covariates' values
};

// Reads the arguments from left to right, then checks how they combine. It returns only a
// consistent set, since usage_error() ends the program. A repeated option replaces the earlier
// value, except --covariate, which adds a column, and a second input file, which is refused.
Options parse_options(int argc, char** argv)
{
    Options o;
    bool file_seen = false;
    bool options_ended = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!options_ended && arg == "--") {
            options_ended = true;
            continue;
        }
        // After "--" every argument is a file name, whatever it starts with. A lone "-" counts as
        // a file name as well and later selects standard input.
        if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
            if (file_seen) {
                usage_error("more than one input file");
            }
            o.file = arg;
            file_seen = true;
            continue;
        }
        std::string value;
        bool has_value = false;
        // The split is at the first '=', so a value may contain more of them: "--column=a=b" gives
        // the option --column and the value a=b. An argument with a single dash is not split and
        // ends as an unknown option.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            value = arg.substr(arg.find('=') + 1);
            arg = arg.substr(0, arg.find('='));
            has_value = true;
        }
        // Returns the text after '=' or else consumes the next argument by moving i, so it must be
        // called once per option. The next argument is taken as it stands, even with a leading
        // '-', which is what lets "--at -1.5" pass a negative number.
        auto take = [&]() -> std::string {
            if (has_value) {
                return value;
            }
            if (i + 1 >= argc) {
                usage_error("option '" + arg + "' needs a value");
            }
            return argv[++i];
        };
        auto no_value = [&]() {
            if (has_value) {
                usage_error("option '" + arg + "' takes no value");
            }
        };
        if (arg == "--help") {
            // Turns "--help=x" into an error. Otherwise --help acts at once: mistakes in earlier
            // arguments have already ended the program, later arguments are never looked at.
            no_value();
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else if (arg == "--version") {
            no_value();
            std::printf("kvt-fit (kvt) %s\n", KVT_VERSION_STRING);
            std::exit(0);
        } else if (arg == "--model") {
            const std::string m = take();
            if (m == "gumbel") {
                o.gev = false;
            } else if (m == "gev") {
                o.gev = true;
            } else {
                usage_error("--model: '" + m + "' is neither gumbel nor gev");
            }
        } else if (arg == "--method") {
            const std::string m = take();
            if (m == "mle") {
                o.method = KVT_FIT_METHOD_MLE;
            } else if (m == "lmom") {
                o.method = KVT_FIT_METHOD_LMOM;
            } else {
                usage_error("--method: '" + m + "' is neither mle nor lmom");
            }
        } else if (arg == "--return-periods") {
            const std::string list = take();
            // Emptied first, so that the list given replaces the four defaults instead of adding
            // to them.
            o.periods.clear();
            for (const std::string& field : split_csv(list)) {
                double t = 0;
                if (!parse_number(field, &t)) {
                    usage_error("--return-periods: '" + field + "' is not a finite number");
                }
                // T = 1 would mean q = 1, an event in every block, for which no finite level
                // exists. The negated form of the test would also catch a NaN.
                if (!(t > 1.0)) {
                    usage_error("--return-periods: '" + field + "' is not a return period > 1");
                }
                o.periods.push_back(t);
            }
        } else if (arg == "--level") {
            const std::string l = take();
            if (!parse_number(l, &o.level)) {
                usage_error("--level: '" + l + "' is not a finite number");
            }
            // Both ends are excluded: an interval at level 0 would shrink to a point, and one at
            // level 1 would have to cover everything.
            if (!(o.level > 0.0 && o.level < 1.0)) {
                usage_error("--level: '" + l + "' is not in (0, 1)");
            }
        } else if (arg == "--intervals") {
            const std::string v = take();
            if (v == "both") {
                o.intervals = KVT_FIT_INTERVAL_BOTH;
            } else if (v == "delta") {
                o.intervals = KVT_FIT_INTERVAL_DELTA;
            } else if (v == "profile") {
                o.intervals = KVT_FIT_INTERVAL_PROFILE;
            } else if (v == "exact") {
                o.intervals = KVT_FIT_INTERVAL_EXACT;
            } else if (v == "all") {
                // "all" sets the exact bit beside the other two, so the checks below, which test
                // that bit, cover "exact" and "all" alike.
                o.intervals = KVT_FIT_INTERVAL_BOTH | KVT_FIT_INTERVAL_EXACT;
            } else if (v == "none") {
                o.intervals = 0;
            } else {
                usage_error("--intervals: '" + v +
                            "' is not both, delta, profile, exact, all or none");
            }
        } else if (arg == "--column") {
            o.csv = true;
            o.column = take();
            if (o.column.empty()) {
                usage_error("--column: empty name");
            }
        } else if (arg == "--delimiter") {
            const std::string d = take();
            const char* const names[][2] = {{",", "comma"}, {";", "semicolon"}, {"\t", "tab"},
                                            {"|", "pipe"}};
            // Reset to 0 so that an unknown name is still refused after an earlier, valid
            // --delimiter. Either spelling stores the character in name[0], so "tab" gives the tab
            // itself.
            o.delimiter = 0;
            for (const auto& name : names) {
                if (d == name[0] || d == name[1]) {
                    o.delimiter = name[0][0];
                }
            }
            if (o.delimiter == 0) {
                usage_error("--delimiter: '" + d +
                            "' is not ',', ';', a tab, '|' or comma, semicolon, tab, pipe");
            }
        } else if (arg == "--covariate") {
            // The order of the options matters: it is the order of a line's covariates in
            // Sample::z, of the values of --at and of the coefficients printed.
            o.covariates.push_back(take());
            if (o.covariates.back().empty()) {
                usage_error("--covariate: empty name");
            }
        } else if (arg == "--at") {
            const std::string list = take();
            o.at.clear();
            for (const std::string& field : split_csv(list)) {
                double v = 0;
                if (!parse_number(field, &v)) {
                    usage_error("--at: '" + field + "' is not a finite number");
                }
                o.at.push_back(v);
            }
        } else if (arg == "--weights") {
            o.weights = take();
            if (o.weights.empty()) {
                usage_error("--weights: empty name");
            }
        } else if (arg == "--na") {
            const std::string v = take();
            if (v == "skip") {
                o.na_skip = true;
            } else if (v == "error") {
                o.na_skip = false;
            } else {
                usage_error("--na: '" + v + "' is neither skip nor error");
            }
        } else if (arg == "--time-column") {
            o.time_column = take();
            if (o.time_column.empty()) {
                usage_error("--time-column: empty name");
            }
        } else if (arg == "--block") {
            o.block = take();
            // Parsed here to refuse a bad rule as a usage error before any input is read. The
            // parsed rule is then dropped; block_maxima() parses the same text again.
            kvt_blocks_rule rule;
            if (kvt_blocks_rule_parse(o.block.c_str(), &rule) != KVT_BLOCKS_OK) {
                usage_error("--block: '" + o.block +
                            "' is not year, water-year:MONTH or season:MONTHS");
            }
        } else if (arg == "--min-coverage") {
            const std::string c = take();
            if (!parse_number(c, &o.min_coverage)) {
                usage_error("--min-coverage: '" + c + "' is not a finite number");
            }
            if (!(o.min_coverage >= 0 && o.min_coverage <= 1)) {
                usage_error("--min-coverage: '" + c + "' is not in [0, 1]");
            }
            o.coverage_given = true;
        } else if (arg == "--levels") {
            const std::string list = take();
            o.levels.clear();
            for (const std::string& field : split_csv(list)) {
                double v = 0;
                if (!parse_number(field, &v)) {
                    usage_error("--levels: '" + field + "' is not a finite number");
                }
                o.levels.push_back(v);
            }
        } else if (arg == "--design-life") {
            const std::string l = take();
            if (!parse_number(l, &o.design_life) || !(o.design_life >= 1.0)) {
                usage_error("--design-life: '" + l + "' is not a number of blocks >= 1");
            }
        } else if (arg == "--risk") {
            const std::string r = take();
            if (!parse_number(r, &o.risk) || !(o.risk > 0.0 && o.risk < 1.0)) {
                usage_error("--risk: '" + r + "' is not a probability in (0, 1)");
            }
            o.risk_given = true;
        } else if (arg == "--gof") {
            no_value();
            o.gof = true;
        } else if (arg == "--gof-replicates") {
            const std::string m = take();
            double v = 0;
            // Comparing with std::floor refuses fractions but still accepts "1e4" as 10000. The
            // range is checked before the cast, since converting a negative or oversized double to
            // an integer type is undefined.
            if (!parse_number(m, &v) || !(v >= 1 && v <= 1e9 && v == std::floor(v))) {
                usage_error("--gof-replicates: '" + m + "' is not a whole number from 1 to 1e9");
            }
            o.gof_replicates = static_cast<std::size_t>(v);
            o.replicates_given = true;
        } else if (arg == "--json") {
            no_value();
            o.json = true;
        } else if (arg == "--digits") {
            const std::string d = take();
            double v = 0;
            if (!parse_number(d, &v)) {
                usage_error("--digits: '" + d + "' is not a finite number");
            }
            // Seventeen significant digits tell any two doubles apart, so more would add nothing.
            // The bound also keeps the text within the fixed buffers that the table's numbers are
            // formatted in.
            if (!(v >= 1 && v <= 17 && v == std::floor(v))) {
                usage_error("--digits: '" + d + "' is not a whole number from 1 to 17");
            }
            o.digits = static_cast<int>(v);
        } else {
            usage_error("unknown option '" + arg +
                        "' (a file whose name starts with '-' goes after '--')");
        }
    }
    // The combinations are checked after the loop, so the options may come in any order.
    if (o.delimiter != 0 && !o.csv) {
        usage_error("--delimiter needs --column");
    }
    if (!o.weights.empty() && !o.csv) {
        usage_error("--weights needs --column");
    }
    if (!o.time_column.empty() && !o.csv) {
        usage_error("--time-column needs --column");
    }
    // Weights and times each make read_values() append to Sample::lines. With both in use a row
    // would add two entries, and the index of a value would no longer find its line.
    if (!o.time_column.empty() && !o.weights.empty()) {
        usage_error("--weights cannot go with --time-column (a raw record has no weights)");
    }
    if (!o.block.empty() && o.time_column.empty()) {
        usage_error("--block needs --time-column");
    }
    if (o.coverage_given && o.block.empty()) {
        usage_error("--min-coverage needs --block");
    }
    if (o.risk_given && o.design_life == 0.0) {
        usage_error("--risk needs --design-life");
    }
    if ((!o.levels.empty() || o.design_life != 0.0) && o.gev) {
        usage_error("--levels and --design-life are for the Gumbel fit: not with --model gev");
    }
    if (o.replicates_given && !o.gof) {
        usage_error("--gof-replicates needs --gof");
    }
    // Tests the bit rather than one value, so that "exact" and "all" are both caught; the weights
    // check that follows does the same.
    if ((o.intervals & KVT_FIT_INTERVAL_EXACT) != 0 && o.gev) {
        usage_error("--intervals exact and all are for the Gumbel fit: not with --model gev");
    }
    if ((o.intervals & KVT_FIT_INTERVAL_EXACT) != 0 && !o.weights.empty()) {
        usage_error("--intervals exact and all cannot go with --weights (the exact intervals "
                    "need an unweighted sample)");
    }
    if (o.gof && o.gev) {
        usage_error("--gof tests the Gumbel fit: it cannot go with --model gev");
    }
    if (o.gof && !o.weights.empty()) {
        usage_error("--gof cannot go with --weights (the tests need an unweighted sample)");
    }
    if (!o.covariates.empty()) {
        if (!o.csv) {
            usage_error("--covariate needs --column");
        }
        // read_values() collects a line's covariates in an array of KVT_FIT_NS_MAX_COVARIATES
        // entries, so this limit has to be enforced before any line is read. The number 8 in the
        // message is plain text and must follow the constant.
        if (o.covariates.size() > KVT_FIT_NS_MAX_COVARIATES) {
            usage_error("--covariate: at most 8 covariates");
        }
        if (o.gev || o.method != KVT_FIT_METHOD_MLE || !o.time_column.empty()) {
            usage_error("--covariate needs the Gumbel law's maximum likelihood, without "
                        "--time-column");
        }
        // Refuses "profile" alone. The default, "both", passes, and run_trend() narrows it to the
        // delta intervals.
        if (o.intervals == KVT_FIT_INTERVAL_PROFILE) {
            usage_error("--covariate: the return levels have delta intervals only");
        }
    }
    // Also refuses --at without any --covariate, because its count is then compared with 0.
    // Without --at the vector is empty and run_trend() picks the values itself.
    if (!o.at.empty() && o.at.size() != o.covariates.size()) {
        usage_error("--at: " + std::to_string(o.at.size()) + " values for " +
                    std::to_string(o.covariates.size()) + " covariates");
    }
    return o;
}

// The whole input, as read_all() leaves it: a regular file mapped into
// memory where it can be (no copy, no zero-filled buffer), anything else
// read into a string.
class Input {
public:
    Input() = default;
    // Copying is forbidden because two objects would unmap the same region.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;
    ~Input()
    {
        if (map_ != nullptr) {
            munmap(map_, map_size_);
        }
    }
    // The view points into the mapping or into owned_, so it must not outlive the Input. A null
    // map_ means that the text was read; empty input then gives an empty view.
    std::string_view text() const
    {
        return map_ != nullptr ? std::string_view(static_cast<const char*>(map_), map_size_)
                               : std::string_view(owned_);
    }

private:
    friend void read_all(std::FILE* in, const std::string& name, Input* input);
    std::string owned_;
    void* map_ = nullptr;
    std::size_t map_size_ = 0;
};

// The whole input named `name` in diagnostics into *input: a regular file
// in one mapping (or one read) of the size it has, anything else (a pipe, a
// FIFO, a terminal, a file of /proc that says it is empty) and whatever a
// regular file has grown by in chunks until its end.  Any input that cannot
// be opened or read (missing, unreadable, a directory, a read error, more
// than memory holds) stops the program with the reason.
void read_all(std::FILE* in, const std::string& name, Input* input)
{
    std::string& text = input->owned_;
    // Cleared so that the read error reported at the end cannot show a reason left over from an
    // earlier call. If it is still 0 there, a general text is used.
    errno = 0;
    try {
        struct stat st;
        // The size is a starting point, not a promise: the code below notices a file that has
        // grown and accepts one that has become shorter. A size of 0 goes straight to the chunked
        // loop, which reads whatever there is.
        if (fstat(fileno(in), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
            // Checked before the size is used for a buffer. The exception is thrown by hand to
            // share the message of a real allocation failure.
            if (static_cast<std::uintmax_t>(st.st_size) >= text.max_size()) {
                throw std::bad_alloc();
            }
            const std::size_t size = static_cast<std::size_t>(st.st_size);
            // Mapped only from its start (standard input may come at an
            // offset, from which it is read as it stands).
            const long start = std::ftell(in);
            // If std::ftell fails it returns -1, which is not 0 either, so the file is read
            // instead of mapped. MAP_POPULATE asks the kernel to load the pages now rather than
            // fault by fault during the scan.
            void* map = start == 0 ? mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE,
                                          fileno(in), 0)
                                   : MAP_FAILED;
            char probe = 0;
            // Seeks to the size found by fstat and tries to read one byte there. Getting 0 bytes
            // shows that the file ends at that point, so the mapping holds all of it; getting one
            // shows that the file has grown, and the mapping is given up.
            if (map != MAP_FAILED && lseek(fileno(in), static_cast<off_t>(size), SEEK_SET) ==
                                         static_cast<off_t>(size) &&
                read(fileno(in), &probe, 1) == 0) {
                // The whole file, which has not grown since.
                input->map_ = map;
                input->map_size_ = size;
                return;
            }
            // The test above moved the descriptor's position to the end of the file, so the stream
            // has to go back to the start before it is read. Without this, the reads below would
            // miss the file's contents.
            if (map != MAP_FAILED) {
                munmap(map, size);
                if (std::fseek(in, 0, SEEK_SET) != 0) {
                    fail(name + ": " + std::strerror(errno));
                }
            }
            // The string is sized for the whole file and then cut to the number of bytes read,
            // which is smaller if the file shrank or if standard input started at an offset.
            text.resize(size);
            text.resize(std::fread(&text[0], 1, text.size(), in));
        }
        char buf[1 << 16];
        std::size_t got = 0;
        // Picks up input of unknown length and anything beyond the expected size. std::ferror is
        // asked first, so that a failed read above is not followed by another that could hide it.
        while (!std::ferror(in) && (got = std::fread(buf, 1, sizeof buf, in)) > 0) {
            text.append(buf, got);
        }
    } catch (const std::bad_alloc&) {
        fail(name + ": too large to be read into memory");
    } catch (const std::length_error&) {
        // std::string throws length_error when it would pass max_size() and bad_alloc when memory
        // runs out; for the user both mean the same.
        fail(name + ": too large to be read into memory");
    }
    if (std::ferror(in)) {
        fail(name + ": " + (errno != 0 ? std::strerror(errno) : "read error"));
    }
}

// The delimiter of a header line: the one of ',', ';' and tab that stands
// most often outside double quotes (comma, then semicolon, on a tie); a comma
// where none does (a single column).
char find_delimiter(std::string_view header)
{
    const char candidates[] = {',', ';', '\t'};
    std::size_t counts[3] = {0, 0, 0};
    bool quoted = false;
    for (const char c : header) {
        // A doubled quote inside a quoted name flips the flag twice and so changes nothing.
        if (c == '"') {
            quoted = !quoted;
        }
        for (int k = 0; k < 3 && !quoted; ++k) {
            counts[k] += c == candidates[k];
        }
    }
    int best = 0;
    // The strict comparison keeps the earlier candidate on a tie and the comma when all counts are
    // 0. In the header a;b;c,d the semicolon counts 2 and the comma 1, so the semicolon wins.
    for (int k = 1; k < 3; ++k) {
        if (counts[k] > counts[best]) {
            best = k;
        }
    }
    return candidates[best];
}

// A tab between quotes could not be told from blanks in a message, so it is named by a word.
std::string delimiter_name(char d)
{
    return d == '\t' ? std::string("tab") : "'" + std::string(1, d) + "'";
}

// The index of the column `wanted` (a name in the header, or else a number
// from 1) among the header's fields, or -1.
long find_column(const std::vector<std::string>& fields, const std::string& wanted)
{
    // Names are tried before numbers, so a column headed "2" is found by its name even if it is
    // not the second. With equal names the first one is taken. The header's fields are trimmed for
    // the comparison, the wanted name is not.
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (trim(fields[i]) == wanted) {
            return static_cast<long>(i);
        }
    }
    // The test for digits comes first because strtol would also accept a sign or leading blanks.
    // errno catches a number too large for long. In a header of three fields "3" gives index 2,
    // while "0" and "4" give -1.
    if (wanted.find_first_not_of("0123456789") == std::string::npos) {
        char* endp = nullptr;
        errno = 0;
        const long n = std::strtol(wanted.c_str(), &endp, 10);
        if (errno == 0 && *endp == '\0' && n >= 1 && static_cast<std::size_t>(n) <= fields.size()) {
            return n - 1;
        }
    }
    return -1;
}

// The message for a column not in the header: the columns as read, so that
// a wrong delimiter or a name spelt otherwise shows.
std::string no_column(const std::string& wanted, const std::vector<std::string>& fields, char d,
                      const char* what)
{
    // what is empty or a word with its own trailing blank, such as "time ", so the text reads "no
    // column" or "no time column".
    std::string m = "no " + std::string(what) + "column '" + wanted + "' in the header, which has " +
                    std::to_string(fields.size()) +
                    (fields.size() == 1 ? " column" : " columns") + " split at " +
                    delimiter_name(d) + ":";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        m += (i ? ", '" : " '") + std::string(trim(fields[i])) + "'";
    }
    return m;
}

// Field `index` of a CSV line: by counting delimiters on a line without
// quotes, else by splitting it (the field then kept in *storage).  False
// where the line has fewer fields.
bool field_at(std::string_view line, char delimiter, long index, std::string_view* field,
              std::string* storage)
{
    // Without quotes every delimiter separates fields, so nothing needs copying: *field points
    // into line. For "5,7,9" and index 1, one delimiter is skipped, start is 2, the next one is at
    // 3, and the field is "7". An index of 0 never fails.
    if (line.find('"') == std::string_view::npos) {
        std::size_t start = 0;
        for (long k = 0; k < index; ++k) {
            const std::size_t at = line.find(delimiter, start);
            if (at == std::string_view::npos) {
                return false;
            }
            start = at + 1;
        }
        const std::size_t at = line.find(delimiter, start);
        *field = line.substr(start, at == std::string_view::npos ? std::string_view::npos
                                                                 : at - start);
        return true;
    }
    // Quotes may hide delimiters, so the whole line is split. *field then points into *storage and
    // lasts until the next call with the same storage, so a caller must use each field before it
    // asks for another. read_values() does so.
    std::vector<std::string> fields = split_csv(line, delimiter);
    if (static_cast<std::size_t>(index) >= fields.size()) {
        return false;
    }
    *storage = std::move(fields[index]);
    *field = *storage;
    return true;
}

// The spellings of a missing value, beside the numbers of parse_number():
// an empty field (a blank line is no value at all), NA (as R writes it),
// NaN and nan, with spaces and tabs around them.  Nothing else: "na", "N/A", "-nan" and the like are errors.
bool is_missing(std::string_view s)
{
    s = trim(s);
    return s.empty() || s == "NA" || s == "NaN" || s == "nan";
}

// What read_values() found. Entry i of x, and of w, t and lines where they are filled, belongs to
// one input line. With k covariates, z holds those of entry i from z[i * k] to z[i * k + k - 1].
// The library reports a bad entry by its index, and lines turns that into a line number.
struct Sample {
    std::string name;                 // of the input, for diagnostics
    std::vector<double> x;
    std::vector<double> w;            // with --weights, else empty
    std::vector<unsigned long> lines; // with --weights or --time-column, the line of each value
    long weight_field = -1;           // with --weights, its index
    std::vector<double> t;            // with --time-column, the times (days), x NaN where missing
    std::vector<double> z;            // with --covariate, each value's covariates in a row
    std::size_t missing = 0;          // rows skipped for a missing value or weight
};

// Loads the whole input and goes through it once, line by line. The first line that cannot be used
// ends the program through fail(), so a Sample that is returned is complete.
Sample read_values(const Options& o)
{
    const std::string name = o.file == "-" ? "(standard input)" : o.file;
    std::FILE* in = o.file == "-" ? stdin : std::fopen(o.file.c_str(), "rb");
    if (in == nullptr) {
        fail(name + ": " + std::strerror(errno));
    }
    Input input;
    read_all(in, name, &input);
    // The file can be closed this early because a mapping outlives its descriptor and text that
    // was read is already in the Input.
    if (in != stdin) {
        std::fclose(in);
    }
    const std::string_view text = input.text();
    std::size_t pos = 0;
    // A text shorter than the mark simply does not match, so empty input is no special case here.
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        pos = 3; // the byte-order mark some programs put before UTF-8
    } else if (text.compare(0, 2, "\xFF\xFE") == 0 || text.compare(0, 2, "\xFE\xFF") == 0) {
        fail(name + ": UTF-16 text (a byte-order mark FF FE or FE FF); save it as UTF-8");
    }
    Sample sample;
    sample.name = name;
    std::vector<double>& values = sample.x;
    long& weight_column = sample.weight_field;
    // Assumes about 8 bytes per value to spare reallocations. It affects speed and memory, never
    // the result.
    values.reserve(text.size() / 8);
    long column = -1; // index into the fields, once the header is read
    long time_column = -1;
    std::vector<long> covariate_columns;
    bool header_seen = false;
    char delimiter = o.delimiter;
    std::string quoted_field;
    // line_no counts every line, including blank lines, comments and the header, because the
    // increment also runs on continue. The numbers in messages therefore match those of a text
    // editor.
    for (unsigned long line_no = 1; pos < text.size(); ++line_no) {
        std::size_t end = text.find('\n', pos);
        // A last line without a newline is read like the others. pos then moves past the end of
        // the text, and that ends the loop.
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string_view raw(text.data() + pos, end - pos);
        pos = end + 1;
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1); // a CR LF line end
        }
        // The trimmed line serves to find blank lines and comments and to read one-value input.
        // The CSV code below works on raw, because with tabs as delimiters trimming would lose
        // empty fields at either end: a tab followed by 5 is two fields, but the trimmed "5" is
        // one.
        const std::string_view line = trim(raw);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto where = [&]() { return name + ":" + std::to_string(line_no) + ": "; };
        // The number in `text`, true; false for a missing value under --na
        // skip.  A missing value under --na error, and any other text that
        // is not a number, stop the program.  `index`: the field's, -1 on a
        // line of one value.
        auto read = [&](std::string_view text, long index, double* v) {
            if (parse_number(text, v)) {
                return true;
            }
            const std::string field =
                index < 0 ? std::string() : "field " + std::to_string(index + 1) + ": ";
            const std::string t(trim(text));
            if (!is_missing(t)) {
                fail(where() + field + "not a finite number: '" + t + "'");
            }
            if (!o.na_skip) {
                fail(where() + field + "missing value '" + t + "' (--na error)");
            }
            return false;
        };
        // Without --column the whole line is the value. None of the other vectors is filled in
        // this case, as every option that needs them needs --column too.
        if (!o.csv) {
            double v = 0;
            if (read(line, -1, &v)) {
                values.push_back(v);
            } else {
                ++sample.missing;
            }
            continue;
        }
        // The first line that is neither blank nor a comment is the header, even if it looks like
        // numbers. The columns are looked up once, and the indices then serve for all later lines.
        // A column that is not found ends the program here, so no index below can be -1 for a
        // column that was asked for.
        if (!header_seen) {
            header_seen = true;
            if (delimiter == 0) {
                delimiter = find_delimiter(raw);
            }
            const std::vector<std::string> fields = split_csv(raw, delimiter);
            column = find_column(fields, o.column);
            if (column < 0) {
                fail(where() + no_column(o.column, fields, delimiter, ""));
            }
            if (!o.time_column.empty()) {
                time_column = find_column(fields, o.time_column);
                if (time_column < 0) {
                    fail(where() + no_column(o.time_column, fields, delimiter, "time "));
                }
            }
            for (const std::string& c : o.covariates) {
                covariate_columns.push_back(find_column(fields, c));
                if (covariate_columns.back() < 0) {
                    fail(where() + no_column(c, fields, delimiter, "covariate "));
                }
            }
            if (!o.weights.empty()) {
                weight_column = find_column(fields, o.weights);
                if (weight_column < 0) {
                    fail(where() + no_column(o.weights, fields, delimiter, "weight "));
                }
            }
            continue;
        }
        std::string_view field;
        if (!field_at(raw, delimiter, column, &field, &quoted_field)) {
            fail(where() + "no field " + std::to_string(column + 1));
        }
        double v = 0;
        // A missing value does not end the row. The other columns are still read, so malformed
        // text in them stops the program even on a row that will be skipped.
        bool present = read(field, column, &v);
        // An entry whose covariate is missing stays unset. That does no harm, because present is
        // then false and the row is not copied.
        double zrow[KVT_FIT_NS_MAX_COVARIATES];
        for (std::size_t k = 0; k < covariate_columns.size(); ++k) {
            const long c = covariate_columns[k];
            if (!field_at(raw, delimiter, c, &field, &quoted_field)) {
                fail(where() + "no field " + std::to_string(c + 1));
            }
            // read() stands to the left of && so that it runs even when present is already false.
            present = read(field, c, &zrow[k]) && present; // a line missing one is skipped
        }
        if (weight_column >= 0) {
            if (!field_at(raw, delimiter, weight_column, &field, &quoted_field)) {
                fail(where() + "no field " + std::to_string(weight_column + 1));
            }
            double w = 0;
            // w and lines gain an entry exactly when x gains one below, that is when the value,
            // the covariates and the weight are all there. Were that to differ, weights would
            // attach to the wrong values. Here too read() stands first, so the weight is checked
            // on every row.
            if (read(field, weight_column, &w) && present) {
                sample.w.push_back(w);
                sample.lines.push_back(line_no);
            } else {
                present = false;
            }
        }
        if (time_column >= 0) {
            // A raw record keeps a missing value's time, with the value NaN.
            if (!field_at(raw, delimiter, time_column, &field, &quoted_field)) {
                fail(where() + "no field " + std::to_string(time_column + 1));
            }
            double t = 0;
            std::string why;
            // Times do not go through read(), so an empty or malformed time is an error even with
            // --na skip.
            if (!kvt_fit_cli::parse_iso8601(field, &t, &why)) {
                fail(where() + "field " + std::to_string(time_column + 1) +
                     ": not a date YYYY-MM-DD[THH:MM[:SS[.fff]]][Z]: '" + std::string(trim(field)) +
                     "' (" + why + ")");
            }
            sample.t.push_back(t);
            sample.lines.push_back(line_no);
            // present converts to 0 or 1, so a missing value adds one to the count although its
            // row stays in the record.
            sample.missing += !present;
            values.push_back(present ? v : NAN);
            continue;
        }
        if (present) {
            values.push_back(v);
            // Appends one row of covariates for the value just stored, and nothing at all when
            // there are no covariates.
            sample.z.insert(sample.z.end(), zrow, zrow + covariate_columns.size());
        } else {
            ++sample.missing;
        }
    }
    return sample;
}

// An interval's two ends.
using Pair = std::array<double, 2>;
// Marks an exact interval that was not computed. Code that prints one tests its low end with
// std::isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The return periods of the --levels levels, and the --design-life level.
struct DesignLife {
    double q = kNaN; // the per-block probability of the design level
    kvt_fit_return_level r{};
    Pair exact{kNaN, kNaN};
};
// Index 0 is mu and index 1 is beta in both arrays. run() fills them in that order and
// print_json() names them by it.
struct ParameterIntervals {
    kvt_fit_parameter_interval p[2]{}; // mu, beta
    Pair exact[2]{{kNaN, kNaN}, {kNaN, kNaN}};
    // Stays false with --intervals none, and the JSON then has no "parameter_intervals" key.
    bool have = false;
};
// Results beyond the fit and its return levels, gathered by run() for the two printers of the
// Gumbel fit. An empty vector, false or a null pointer means that a part was not asked for, and
// its section is left out.
struct Extras {
    ParameterIntervals parameters;
    std::vector<kvt_fit_exceedance> levels;
    bool life = false;
    DesignLife design;
    // Points to a local variable of run(), which outlives both print calls. Null without --gof.
    const kvt_fit_gof* gof = nullptr;
};

// The names of the goodness-of-fit tests, in the order of KVT_FIT_GOF_*:
// JSON keys and the table's words.
const char* const kGofKeys[KVT_FIT_GOF_TESTS] = {"anderson_darling", "cramer_von_mises",
                                                 "kolmogorov_smirnov", "ppcc"};
const char* const kGofNames[KVT_FIT_GOF_TESTS] = {"Anderson-Darling A^2", "Cramer-von Mises W^2",
                                                  "Kolmogorov-Smirnov D",
                                                  "probability-plot correlation r"};

// Builds the object in one string and writes it in one call. levels must have an entry for each of
// o.periods, and so must exact when the exact bit is set, since they are joined by index.
void print_json(const Options& o, const Sample& sample, const kvt_fit_gumbel1& fit,
                const std::vector<kvt_fit_return_level>& levels, const std::vector<Pair>& exact,
                const kvt_fit_cli::BlockReport* blocks, const Extras& extra)
{
    auto n = [](double v) { return number(v, true); };
    std::string s = "{\"model\": \"gumbel\", \"method\": \"";
    s += o.method == KVT_FIT_METHOD_MLE ? "mle" : "lmom";
    s += "\", \"n\": " + std::to_string(fit.n) + ", \"missing\": " + std::to_string(sample.missing) +
         ", \"weight\": " + n(fit.weight);
    s += ", \"mu\": " + n(fit.mu) + ", \"beta\": " + n(fit.beta) + ", \"a\": " + n(fit.a) +
         ", \"ln_b\": " + n(fit.ln_b) + ", \"loglik\": " + n(fit.loglik);
    s += ", \"cov\": [[" + n(fit.cov[0][0]) + ", " + n(fit.cov[0][1]) + "], [" +
         n(fit.cov[1][0]) + ", " + n(fit.cov[1][1]) + "]]";
    s += ", \"return_levels\": [";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const kvt_fit_return_level& r = levels[i];
        // The bits in r.intervals tell which intervals this level really has, which can be fewer
        // than o.intervals asks for. One that is absent is printed as null rather than as stale
        // numbers.
        auto pair = [&](unsigned bit, const double* v) {
            return (r.intervals & bit) ? "[" + n(v[0]) + ", " + n(v[1]) + "]" : std::string("null");
        };
        s += i ? ", " : "";
        s += "{\"T\": " + n(o.periods[i]) + ", \"q\": " + n(r.q) + ", \"x\": " + n(r.x) +
             ", \"se\": " + n(r.se) + ", \"delta\": " + pair(KVT_FIT_INTERVAL_DELTA, r.delta) +
             ", \"profile\": " + pair(KVT_FIT_INTERVAL_PROFILE, r.profile);
        // This key appears only when exact intervals were requested, while "delta" and "profile"
        // are always present and may be null.
        if ((o.intervals & KVT_FIT_INTERVAL_EXACT) != 0) {
            s += ", \"exact\": [" + n(exact[i][0]) + ", " + n(exact[i][1]) + "]";
        }
        s += "}";
    }
    s += "]";
    auto both = [&](const double* v) { return "[" + n(v[0]) + ", " + n(v[1]) + "]"; };
    // T falls as ln q rises, so the two ends change places: ln q from -4.605 to -2.303 gives T
    // from about 10 to about 100. Without the swap the low end would be printed last.
    auto periods = [&](bool have, const double* ln_q) {
        // T = 1 / q over the interval of ln q, ascending
        const double t[2] = {std::exp(-ln_q[1]), std::exp(-ln_q[0])};
        return have ? both(t) : std::string("null");
    };
    if (extra.parameters.have) {
        s += ", \"parameter_intervals\": {";
        for (int k = 0; k < 2; ++k) {
            const kvt_fit_parameter_interval& p = extra.parameters.p[k];
            auto pair = [&](unsigned bit, const double* v) {
                return (p.intervals & bit) ? both(v) : std::string("null");
            };
            // The exact interval has no bit in p.intervals to go by, so a NaN low end stands for
            // "not computed".
            s += std::string(k ? ", " : "") + (k ? "\"beta\"" : "\"mu\"") +
                 ": {\"delta\": " + pair(KVT_FIT_INTERVAL_DELTA, p.delta) +
                 ", \"profile\": " + pair(KVT_FIT_INTERVAL_PROFILE, p.profile) + ", \"exact\": " +
                 (std::isnan(extra.parameters.exact[k][0]) ? std::string("null")
                                                           : both(extra.parameters.exact[k].data())) +
                 "}";
        }
        s += "}";
    }
    if (!extra.levels.empty()) {
        s += ", \"levels\": [";
        for (std::size_t i = 0; i < extra.levels.size(); ++i) {
            const kvt_fit_exceedance& e = extra.levels[i];
            const bool d = (e.intervals & KVT_FIT_INTERVAL_DELTA) != 0;
            const bool x = (e.intervals & KVT_FIT_INTERVAL_EXACT) != 0;
            // Both q and its logarithm are written. Below about -745 the exponential underflows to
            // 0, while ln_q still tells such levels apart.
            s += std::string(i ? ", " : "") + "{\"x\": " + n(e.x) + ", \"q\": " +
                 n(std::exp(e.ln_q)) + ", \"ln_q\": " + n(e.ln_q) + ", \"T\": " + n(e.period) +
                 ", \"se\": " + n(e.se_y) + ", \"delta\": " + periods(d, e.delta_ln_q) +
                 ", \"profile\": null, \"exact\": " + periods(x, e.exact_ln_q);
            // The risk's ends are stored as logarithms and need no swap, since the exponential
            // keeps their order, unlike the periods above.
            if (extra.life) {
                s += ", \"risk\": " + n(e.risk) + ", \"risk_delta\": " +
                     (d ? "[" + n(std::exp(e.delta_ln_risk[0])) + ", " +
                              n(std::exp(e.delta_ln_risk[1])) + "]"
                        : std::string("null")) +
                     ", \"risk_exact\": " +
                     (x ? "[" + n(std::exp(e.exact_ln_risk[0])) + ", " +
                              n(std::exp(e.exact_ln_risk[1])) + "]"
                        : std::string("null"));
            }
            s += "}";
        }
        s += "]";
    }
    if (extra.life) {
        const kvt_fit_return_level& r = extra.design.r;
        auto pair = [&](unsigned bit, const double* v) {
            return (r.intervals & bit) ? both(v) : std::string("null");
        };
        // r carries the delta and profile bits; the exact interval is kept apart in design.exact,
        // where NaN means none.
        s += ", \"design_life\": {\"blocks\": " + n(o.design_life) + ", \"risk\": " + n(o.risk) +
             ", \"q\": " + n(extra.design.q) + ", \"x\": " + n(r.x) + ", \"se\": " + n(r.se) +
             ", \"delta\": " + pair(KVT_FIT_INTERVAL_DELTA, r.delta) +
             ", \"profile\": " + pair(KVT_FIT_INTERVAL_PROFILE, r.profile) + ", \"exact\": " +
             (std::isnan(extra.design.exact[0]) ? std::string("null")
                                                : both(extra.design.exact.data())) +
             "}";
    }
    // The pointer is null without --gof, and the whole "tests" key is then missing.
    if (const kvt_fit_gof* gof = extra.gof) {
        s += ", \"tests\": {";
        for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
            s += std::string(t ? ", " : "") + "\"" + kGofKeys[t] + "\": {\"statistic\": " +
                 n(gof->statistic[t]) + ", \"p_value\": " + n(gof->p_value[t]) +
                 ", \"p_value_error\": " + n(gof->p_value_error[t]) + "}";
        }
        s += ", \"replicates\": " + std::to_string(gof->replicates) + "}";
    }
    if (blocks != nullptr) {
        s += ", \"blocks\": " + kvt_fit_cli::blocks_json(*blocks);
    }
    s += "}\n";
    std::fputs(s.c_str(), stdout);
}

// A number of the table: `digits` significant digits, as printf's %g
// writes them; "inf"/"nan" where not finite.
std::string rounded(double v, int digits)
{
    // printf's spelling of non-finite numbers can vary between C libraries, so number() supplies
    // it.
    if (!std::isfinite(v)) {
        return number(v, false);
    }
    char buf[64];
    // With 7 digits 1234567.89 becomes 1234568 and 12345678.9 becomes 1.234568e+07. %g drops
    // trailing zeros, so 0.5 stays 0.5.
    std::snprintf(buf, sizeof buf, "%.*g", digits, v);
    return buf;
}

// Prints section by section as it goes. Everything that can fail has to be computed by the caller
// beforehand, or an error would leave half a table on standard output.
void print_table(const Options& o, const Sample& sample, const kvt_fit_gumbel1& fit,
                 const std::vector<kvt_fit_return_level>& levels, const std::vector<Pair>& exact,
                 const kvt_fit_cli::BlockReport* blocks, const Extras& extra)
{
    auto n = [&](double v) { return rounded(v, o.digits); };
    // Wide enough for a sign, the digits, the point and an exponent.
    const int width = std::max(12, o.digits + 7);
    std::printf("Gumbel (type 1) fit by %s to %zu %s",
                o.method == KVT_FIT_METHOD_MLE ? "maximum likelihood" : "L-moments", fit.n,
                blocks != nullptr ? "block maxima" : "values");
    if (!sample.w.empty()) {
        std::printf(" of total weight %s", n(fit.weight).c_str());
    }
    if (sample.missing > 0) {
        // Both formats take exactly one %zu, so the same argument fits whichever is chosen.
        std::printf(blocks != nullptr ? " (%zu values of the record missing)" : " (%zu missing, skipped)",
                    sample.missing);
    }
    std::printf("\n");
    if (blocks != nullptr) {
        std::fputs(kvt_fit_cli::blocks_table(*blocks).c_str(), stdout);
    }
    std::printf("  P(x) = exp(-exp(-(x - mu) / beta))\n\n");
    auto estimate = [&](const char* name, const std::string& v, const std::string& se) {
        // A line without a standard error gets width 0, which avoids trailing blanks. Otherwise
        // the extra column in width + 1 keeps the two numbers apart.
        std::printf("  %-8s %-*s%s\n", name, se.empty() ? 0 : width + 1, v.c_str(), se.c_str());
    };
    estimate("", "estimate", "std. error");
    estimate("mu", n(fit.mu), n(fit.se_mu));
    estimate("beta", n(fit.beta), n(fit.se_beta));
    estimate("a", n(fit.a), "");
    estimate("ln b", n(fit.ln_b), "");
    estimate("loglik", n(fit.loglik), "");
    std::printf("  cov(mu, beta) = %s; var mu = %s, var beta = %s\n\n", n(fit.cov[0][1]).c_str(),
                n(fit.cov[0][0]).c_str(), n(fit.cov[1][1]).c_str());
    // Printed in the shortest form, so a level of 0.95 shows as 95 and not as 95.00000.
    const std::string pct = number(100.0 * o.level, false);
    std::printf("Return levels (T blocks: exceeded with probability q = 1/T per block)");
    std::printf("%s\n", o.intervals ? (", " + pct + "% intervals").c_str() : "");
    const bool delta = (o.intervals & KVT_FIT_INTERVAL_DELTA) != 0;
    // Profile columns need a likelihood fit. For L-moments they are dropped here, and the note
    // under the table says so.
    const bool profile = (o.intervals & KVT_FIT_INTERVAL_PROFILE) != 0 && o.method == KVT_FIT_METHOD_MLE;
    std::vector<std::string> head{"x", "std. error"};
    if (delta) {
        head.insert(head.end(), {"delta low", "delta high"});
    }
    if (profile) {
        head.insert(head.end(), {"profile low", "profile high"});
    }
    const bool exact_asked = (o.intervals & KVT_FIT_INTERVAL_EXACT) != 0;
    if (exact_asked) {
        head.insert(head.end(), {"exact low", "exact high"});
    }
    // The return periods as given, in full; the rest rounded.
    std::size_t t_width = 1;
    // Starts at 1, the width of the heading "T", and grows to the longest period.
    for (double t : o.periods) {
        t_width = std::max(t_width, number(t, false).size());
    }
    auto row = [&](std::string t, const std::vector<std::string>& cells) {
        // Pads to t_width + 1 characters. With t_width 4, "2" gets 4 blanks and "1000" gets 1.
        // std::min keeps the unsigned subtraction from wrapping round should a text be longer than
        // the column.
        t.append(t_width + 1 - std::min(t.size(), t_width), ' ');
        std::string line = "  " + t;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += cells[i];
            if (i + 1 < cells.size()) {
                // A cell longer than the column still gets one blank after it, so neighbours never
                // run together. The last cell gets no padding.
                line.append(static_cast<std::size_t>(width) + 1 - std::min(cells[i].size(),
                                                                          static_cast<std::size_t>(width)),
                            ' ');
            }
        }
        std::printf("%s\n", line.c_str());
    };
    row("T", head);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const kvt_fit_return_level& r = levels[i];
        std::vector<std::string> cells{n(r.x), n(r.se)};
        // The cells have to be added in the same order and under the same conditions as the
        // headings in head, or the numbers would stand under the wrong titles.
        if (delta) {
            cells.insert(cells.end(), {n(r.delta[0]), n(r.delta[1])});
        }
        if (profile) {
            cells.insert(cells.end(), {n(r.profile[0]), n(r.profile[1])});
        }
        if (exact_asked) {
            cells.insert(cells.end(), {n(exact[i][0]), n(exact[i][1])});
        }
        row(number(o.periods[i], false), cells);
    }
    if ((o.intervals & KVT_FIT_INTERVAL_PROFILE) != 0 && !profile) {
        std::printf("  (an L-moment fit has no profile-likelihood interval)\n");
    }
    const std::string pct_t = number(100.0 * o.level, false);
    if (!extra.levels.empty()) {
        std::printf("\nReturn periods of given levels (q = Q(x) per block, T = 1/q), %s%% "
                    "intervals of T%s\n",
                    pct_t.c_str(),
                    extra.life ? (", risk within " + number(o.design_life, false) + " blocks").c_str()
                               : "");
        std::vector<std::string> h{"q", "T", "delta low", "delta high", "exact low", "exact high"};
        if (extra.life) {
            h.push_back("risk");
        }
        // Like row() above, except that the first cell is a level and takes the full column width
        // rather than that of the periods.
        auto line = [&](const std::string& first, const std::vector<std::string>& cells) {
            std::string l = "  " + first;
            l.append(static_cast<std::size_t>(width) + 1 - std::min(first.size(),
                                                                  static_cast<std::size_t>(width)),
                     ' ');
            for (std::size_t i = 0; i < cells.size(); ++i) {
                l += cells[i];
                if (i + 1 < cells.size()) {
                    l.append(static_cast<std::size_t>(width) + 1 -
                                 std::min(cells[i].size(), static_cast<std::size_t>(width)),
                             ' ');
                }
            }
            std::printf("%s\n", l.c_str());
        };
        line("x", h);
        for (const kvt_fit_exceedance& e : extra.levels) {
            const bool d = (e.intervals & KVT_FIT_INTERVAL_DELTA) != 0;
            const bool x = (e.intervals & KVT_FIT_INTERVAL_EXACT) != 0;
            // The ends are swapped as in print_json(), so that the smaller period comes first: T =
            // exp(-ln q) is least where ln q is greatest. A dash stands for an interval that was
            // not computed.
            std::vector<std::string> c{n(std::exp(e.ln_q)), n(e.period),
                                       d ? n(std::exp(-e.delta_ln_q[1])) : "-",
                                       d ? n(std::exp(-e.delta_ln_q[0])) : "-",
                                       x ? n(std::exp(-e.exact_ln_q[1])) : "-",
                                       x ? n(std::exp(-e.exact_ln_q[0])) : "-"};
            if (extra.life) {
                c.push_back(n(e.risk));
            }
            line(n(e.x), c);
        }
    }
    if (extra.life) {
        const kvt_fit_return_level& r = extra.design.r;
        std::printf("\nDesign life: the level exceeded with probability %s within %s blocks (q = %s "
                    "per block), %s%% intervals\n",
                    number(o.risk, false).c_str(), number(o.design_life, false).c_str(),
                    n(extra.design.q).c_str(), pct_t.c_str());
        // One line that grows with the intervals at hand. Each part begins with its own semicolon,
        // so any of them can be absent.
        std::printf("  x = %s, std. error %s", n(r.x).c_str(), n(r.se).c_str());
        if ((r.intervals & KVT_FIT_INTERVAL_DELTA) != 0) {
            std::printf("; delta [%s, %s]", n(r.delta[0]).c_str(), n(r.delta[1]).c_str());
        }
        if ((r.intervals & KVT_FIT_INTERVAL_PROFILE) != 0) {
            std::printf("; profile [%s, %s]", n(r.profile[0]).c_str(), n(r.profile[1]).c_str());
        }
        if (!std::isnan(extra.design.exact[0])) {
            std::printf("; exact [%s, %s]", n(extra.design.exact[0]).c_str(),
                        n(extra.design.exact[1]).c_str());
        }
        std::printf("\n");
    }
    if (const kvt_fit_gof* gof = extra.gof) {
        std::printf("\nGoodness of fit (p-values for parameters estimated from the sample, from %zu "
                    "simulated samples)\n",
                    gof->replicates);
        // The first column is as wide as the longest test name, found at run time, so a renamed
        // test needs no change here.
        std::size_t name_width = 0;
        for (const char* name : kGofNames) {
            name_width = std::max(name_width, std::strlen(name));
        }
        std::printf("  %-*s %-*s %-*s %s\n", static_cast<int>(name_width), "test", width,
                    "statistic", width, "p-value", "its std. error");
        for (int t = 0; t < KVT_FIT_GOF_TESTS; ++t) {
            std::printf("  %-*s %-*s %-*s %s\n", static_cast<int>(name_width), kGofNames[t], width,
                        n(gof->statistic[t]).c_str(), width, n(gof->p_value[t]).c_str(),
                        n(gof->p_value_error[t]).c_str());
        }
    }
}

// The GEV fit's verdict on the Gumbel law, in words.
std::string verdict(double p)
{
    // The negated comparison is true for a NaN p-value, which would otherwise fall through every
    // test below and read as no evidence against the law.
    if (!(p >= 0.0)) {
        return "not available";
    }
    // The limits belong to the milder verdict: p = 0.01 is rejected at 5% but not at 1%, and p =
    // 0.05 is no evidence.
    if (p < 0.01) {
        return "the Gumbel law is rejected at the 1% level";
    }
    if (p < 0.05) {
        return "the Gumbel law is rejected at the 5% level, not at 1%";
    }
    return "no evidence against the Gumbel law at the 5% level";
}

// The GEV counterpart of print_json(), again one string written in one call. A null test means
// that no likelihood-ratio test is available, and its keys are then null.
void print_gev_json(const Options& o, const Sample& sample, const kvt_fit_gev& fit,
                    const std::vector<kvt_fit_return_level>& levels, const kvt_fit_gev_test* test)
{
    auto n = [](double v) { return number(v, true); };
    std::string s = "{\"model\": \"gev\", \"method\": \"";
    s += o.method == KVT_FIT_METHOD_MLE ? "mle" : "lmom";
    s += "\", \"n\": " + std::to_string(fit.n) + ", \"missing\": " + std::to_string(sample.missing) +
         ", \"weight\": " + n(fit.weight);
    s += ", \"mu\": " + n(fit.mu) + ", \"sigma\": " + n(fit.sigma) + ", \"xi\": " + n(fit.xi) +
         ", \"loglik\": " + n(fit.loglik);
    // The order of the parameters is written out because the rows and columns of the 3 by 3
    // covariance matrix carry no names of their own.
    s += ", \"parameter_order\": [\"mu\", \"sigma\", \"xi\"], \"cov\": [";
    for (int i = 0; i < 3; ++i) {
        s += i ? ", [" : "[";
        for (int j = 0; j < 3; ++j) {
            s += (j ? ", " : "") + n(fit.cov[i][j]);
        }
        s += "]";
    }
    s += "], \"return_levels\": [";
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const kvt_fit_return_level& r = levels[i];
        auto pair = [&](unsigned bit, const double* v) {
            return (r.intervals & bit) ? "[" + n(v[0]) + ", " + n(v[1]) + "]" : std::string("null");
        };
        s += i ? ", " : "";
        s += "{\"T\": " + n(o.periods[i]) + ", \"q\": " + n(r.q) + ", \"x\": " + n(r.x) +
             ", \"se\": " + n(r.se) + ", \"delta\": " + pair(KVT_FIT_INTERVAL_DELTA, r.delta) +
             ", \"profile\": " + pair(KVT_FIT_INTERVAL_PROFILE, r.profile) + "}";
    }
    s += "]";
    if (test != nullptr) {
        // One degree of freedom, because the GEV law has one parameter more than the Gumbel law,
        // xi, and becomes it at xi = 0.
        s += ", \"tests\": {\"gumbel_vs_gev\": {\"deviance\": " + n(test->deviance) +
             ", \"df\": 1, \"p_value\": " + n(test->p_value) + "}}";
        s += ", \"aic\": {\"gumbel\": " + n(test->aic_gumbel) + ", \"gev\": " + n(test->aic_gev) +
             "}";
    } else {
        // Here the keys stay and hold null, unlike "tests" in print_json(), which disappears
        // without --gof.
        s += ", \"tests\": null, \"aic\": null";
    }
    s += "}\n";
    std::fputs(s.c_str(), stdout);
}

// Prints as it goes, like print_table(). Standard errors and intervals appear for a
// maximum-likelihood fit alone, so the set of columns depends on the method as well as on
// --intervals.
void print_gev_table(const Options& o, const Sample& sample, const kvt_fit_gev& fit,
                     const std::vector<kvt_fit_return_level>& levels, const kvt_fit_gev_test* test)
{
    auto n = [&](double v) { return rounded(v, o.digits); };
    // With 7 digits a column is 14 characters wide and with 17 it is 24, the length of
    // -1.2345678901234567e-308. Twelve is the least, which leaves room for headings such as
    // "profile low".
    const int width = std::max(12, o.digits + 7);
    std::printf("GEV fit by %s to %zu values",
                o.method == KVT_FIT_METHOD_MLE ? "maximum likelihood" : "L-moments", fit.n);
    if (!sample.w.empty()) {
        std::printf(" of total weight %s", n(fit.weight).c_str());
    }
    if (sample.missing > 0) {
        std::printf(" (%zu missing, skipped)", sample.missing);
    }
    std::printf("\n  P(x) = exp(-(1 + xi (x - mu) / sigma)^(-1/xi))\n\n");
    auto estimate = [&](const char* name, const std::string& v, const std::string& se) {
        std::printf("  %-8s %-*s%s\n", name, se.empty() ? 0 : width + 1, v.c_str(), se.c_str());
    };
    const bool mle = o.method == KVT_FIT_METHOD_MLE;
    // An empty last argument makes estimate() leave out the column, heading included, for an
    // L-moment fit.
    estimate("", "estimate", mle ? "std. error" : "");
    estimate("mu", n(fit.mu), mle ? n(fit.se_mu) : "");
    estimate("sigma", n(fit.sigma), mle ? n(fit.se_sigma) : "");
    estimate("xi", n(fit.xi), mle ? n(fit.se_xi) : "");
    estimate("loglik", n(fit.loglik), "");
    // Below -0.5 the usual large-sample theory of maximum likelihood does not hold for the GEV
    // law, so the errors printed above get this note.
    if (mle && fit.xi < -0.5) {
        std::printf("  (xi < -0.5: an irregular estimate; the standard errors are not the usual ones)\n");
    }
    std::printf("\n");
    if (test != nullptr) {
        std::printf("Gumbel (xi = 0) against GEV: deviance %s, p-value %s (chi-square, 1 df)\n",
                    n(test->deviance).c_str(), n(test->p_value).c_str());
        std::printf("  %s; AIC Gumbel %s, GEV %s\n\n", verdict(test->p_value).c_str(),
                    n(test->aic_gumbel).c_str(), n(test->aic_gev).c_str());
    }
    const std::string pct = number(100.0 * o.level, false);
    std::printf("Return levels (T blocks: exceeded with probability q = 1/T per block)");
    // Method and option are combined once here. The headings, the cells and the words "%
    // intervals" all follow these two flags and so agree with each other.
    const bool delta = mle && (o.intervals & KVT_FIT_INTERVAL_DELTA) != 0;
    const bool profile = mle && (o.intervals & KVT_FIT_INTERVAL_PROFILE) != 0;
    std::printf("%s\n", (delta || profile) ? (", " + pct + "% intervals").c_str() : "");
    std::vector<std::string> head{"x"};
    if (mle) {
        head.push_back("std. error");
    }
    if (delta) {
        head.insert(head.end(), {"delta low", "delta high"});
    }
    if (profile) {
        head.insert(head.end(), {"profile low", "profile high"});
    }
    std::size_t t_width = 1;
    for (double t : o.periods) {
        t_width = std::max(t_width, number(t, false).size());
    }
    auto row = [&](std::string t, const std::vector<std::string>& cells) {
        t.append(t_width + 1 - std::min(t.size(), t_width), ' ');
        std::string line = "  " + t;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            line += cells[i];
            if (i + 1 < cells.size()) {
                line.append(static_cast<std::size_t>(width) + 1 -
                                std::min(cells[i].size(), static_cast<std::size_t>(width)),
                            ' ');
            }
        }
        std::printf("%s\n", line.c_str());
    };
    row("T", head);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const kvt_fit_return_level& r = levels[i];
        std::vector<std::string> cells{n(r.x)};
        if (mle) {
            cells.push_back(n(r.se));
        }
        if (delta) {
            cells.insert(cells.end(), {n(r.delta[0]), n(r.delta[1])});
        }
        if (profile) {
            cells.insert(cells.end(), {n(r.profile[0]), n(r.profile[1])});
        }
        row(number(o.periods[i], false), cells);
    }
    // Explains why no interval columns appear although some were asked for; with --intervals none
    // nothing needs explaining.
    if (!mle && o.intervals != 0) {
        std::printf("  (a GEV L-moment fit has no standard errors or intervals)\n");
    }
}

// Fits the GEV law, computes all levels and the test, and prints last. x is passed beside the
// sample because it may hold block maxima or a record without its missing values; weights cannot
// occur together with those, so where w is not null it matches x entry by entry.
int run_gev(const Options& o, const Sample& sample, const std::vector<double>& x)
{
    const double* const w = o.weights.empty() ? nullptr : sample.w.data();
    kvt_fit_gev fit;
    const bool mle = o.method == KVT_FIT_METHOD_MLE;
    const int status = mle ? kvt_fit_gev_mle(x.data(), w, x.size(), &fit)
                           : kvt_fit_gev_lmom(x.data(), w, x.size(), &fit);
    // fit.index names the entry with the bad weight, and sample.lines gives its place in the
    // input. The message then points to line and field, as the reader's own errors do, with the
    // field counted from 1.
    if (status == KVT_FIT_BAD_WEIGHT && w != nullptr && fit.index < sample.lines.size()) {
        fail(sample.name + ":" + std::to_string(sample.lines[fit.index]) + ": field " +
             std::to_string(sample.weight_field + 1) + ": " + kvt_fit_status_message(status));
    }
    if (status != KVT_FIT_OK) {
        fail(std::string("cannot fit ") + std::to_string(x.size()) + " values: " +
             kvt_fit_status_message(status));
    }
    std::vector<kvt_fit_return_level> levels(o.periods.size());
    // A period enters the library as its exceedance probability, so T = 100 becomes q = 0.01. One
    // period that fails ends the program before anything is printed.
    for (std::size_t i = 0; i < o.periods.size(); ++i) {
        const int s = kvt_fit_gev_return_level(&fit, x.data(), w, x.size(), 1.0 / o.periods[i],
                                               o.level, o.intervals, &levels[i]);
        if (s != KVT_FIT_OK) {
            fail("return period " + number(o.periods[i], false) + ": " +
                 kvt_fit_status_message(s));
        }
    }
    kvt_fit_gev_test test;
    // A test that cannot be computed does not spoil the fit: tested is false, the printers get a
    // null pointer, and the uninitialised struct is never read.
    const bool tested = mle && kvt_fit_gev_gumbel_test(&fit, x.data(), w, x.size(), &test) ==
                                   KVT_FIT_OK;
    if (o.json) {
        print_gev_json(o, sample, fit, levels, tested ? &test : nullptr);
    } else {
        print_gev_table(o, sample, fit, levels, tested ? &test : nullptr);
    }
    // Standard output is buffered, so a full disk or a similar failure may show only when it is
    // flushed. Without this check the program could report success for results that were never
    // written.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kvt-fit: write error\n");
        return 2;
    }
    return 0;
}

// The fit with the location linear in the covariates, and the return
// levels at the covariates' values of --at or of the last line.
int run_trend(const Options& o, const Sample& sample)
{
    const std::vector<double>& x = sample.x;
    // Null stands for an unweighted sample. Otherwise w has one entry for each entry of x, as
    // read_values() keeps them in step.
    const double* const w = o.weights.empty() ? nullptr : sample.w.data();
    const std::size_t k = o.covariates.size();
    kvt_fit_ns fit;
    const int status = kvt_fit_gumbel1_ns_mle(x.data(), w, x.size(), sample.z.data(), k, nullptr,
                                              0, &fit);
    if (status == KVT_FIT_BAD_WEIGHT && w != nullptr && fit.index < sample.lines.size()) {
        fail(sample.name + ":" + std::to_string(sample.lines[fit.index]) + ": field " +
             std::to_string(sample.weight_field + 1) + ": " + kvt_fit_status_message(status));
    }
    if (status != KVT_FIT_OK) {
        fail(std::string("cannot fit ") + std::to_string(x.size()) + " values: " +
             kvt_fit_status_message(status));
    }
    std::vector<double> at = o.at;
    if (at.empty()) {
        // Takes the last k numbers of z, the covariates of the last row that was kept. With 3
        // values and 2 covariates z has 6 entries and these are z[4] and z[5]. A last line skipped
        // for a missing value does not count.
        at.assign(sample.z.end() - static_cast<std::ptrdiff_t>(k), sample.z.end());
    }
    // Reduces "both", or any other choice, to the delta bit. Below, bits is also the test for
    // whether r.delta holds an interval to print.
    const unsigned bits = o.intervals & KVT_FIT_INTERVAL_DELTA;
    std::vector<kvt_fit_return_level> levels(o.periods.size());
    for (std::size_t i = 0; i < o.periods.size(); ++i) {
        const int s = kvt_fit_gumbel1_ns_return_level(&fit, at.data(), nullptr,
                                                      1.0 / o.periods[i], o.level, bits,
                                                      &levels[i]);
        if (s != KVT_FIT_OK) {
            fail("return period " + number(o.periods[i], false) + ": " +
                 kvt_fit_status_message(s));
        }
    }
    // One name per entry of fit.coef and in the same order: the intercept, a slope for each
    // covariate, then the logarithm of beta. The loops below index names up to fit.npar, so the
    // two must stay the same length.
    std::vector<std::string> names{"mu"};
    for (const std::string& c : o.covariates) {
        names.push_back("c[" + c + "]");
    }
    names.push_back("ln_beta");
    if (o.json) {
        auto n = [](double v) { return number(v, true); };
        // Column names come from the command line and may hold characters that would end or break
        // a JSON string. Quotes and backslashes are escaped, and control characters are left out.
        auto quoted = [](const std::string& t) {
            std::string q = "\"";
            for (char c : t) {
                if (c == '"' || c == '\\') {
                    q += '\\';
                }
                // The cast matters where char is signed: the bytes of a non-ASCII UTF-8 name would
                // be negative there and would be dropped as control characters.
                if (static_cast<unsigned char>(c) >= 0x20) {
                    q += c;
                }
            }
            return q + "\"";
        };
        // Collected in one string like the other JSON printers, after every return level has been
        // computed.
        std::string s = "{\"model\": \"gumbel\", \"method\": \"mle\", \"n\": " +
                        std::to_string(fit.n) + ", \"missing\": " +
                        std::to_string(sample.missing) + ", \"weight\": " + n(fit.weight);
        s += ", \"coefficients\": [";
        for (std::size_t a = 0; a < fit.npar; ++a) {
            s += (a ? ", {\"name\": " : "{\"name\": ") + quoted(names[a]) +
                 ", \"estimate\": " + n(fit.coef[a]) + ", \"se\": " + n(fit.se[a]) + "}";
        }
        // The deviance compares this fit with one whose location is constant. Each covariate adds
        // one slope, so the degrees of freedom are k.
        s += "], \"loglik\": " + n(fit.loglik) + ", \"aic\": " + n(fit.aic) +
             ", \"loglik_stationary\": " + n(fit.loglik_stationary) +
             ", \"deviance\": " + n(fit.deviance) + ", \"df\": " + std::to_string(k) +
             ", \"p_value\": " + n(fit.p_value) + ", \"at\": [";
        for (std::size_t j = 0; j < k; ++j) {
            s += (j ? ", " : "") + n(at[j]);
        }
        s += "], \"return_levels\": [";
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const kvt_fit_return_level& r = levels[i];
            s += i ? ", " : "";
            s += "{\"T\": " + n(o.periods[i]) + ", \"q\": " + n(r.q) + ", \"x\": " + n(r.x) +
                 ", \"se\": " + n(r.se) + ", \"delta\": " +
                 (bits ? "[" + n(r.delta[0]) + ", " + n(r.delta[1]) + "]" : std::string("null")) +
                 "}";
        }
        s += "]}\n";
        std::fputs(s.c_str(), stdout);
    } else {
        // Formats as the tables do, but without the step through number(), so a non-finite value
        // is spelt as printf spells it.
        auto n = [&](double v) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%.*g", o.digits, v);
            return std::string(buf);
        };
        std::printf("Gumbel law, location linear in %zu covariate%s, maximum likelihood to %zu "
                    "values\n",
                    k, k == 1 ? "" : "s", x.size());
        for (std::size_t a = 0; a < fit.npar; ++a) {
            std::printf("  %-16s %16s  se %s\n", names[a].c_str(), n(fit.coef[a]).c_str(),
                        n(fit.se[a]).c_str());
        }
        std::printf("  log-likelihood %s, AIC %s\n", n(fit.loglik).c_str(), n(fit.aic).c_str());
        std::printf("  against the stationary fit: deviance %s, df %zu, p-value %s\n",
                    n(fit.deviance).c_str(), k, n(fit.p_value).c_str());
        std::string where;
        for (std::size_t j = 0; j < k; ++j) {
            where += (j ? ", " : "") + o.covariates[j] + " = " + n(at[j]);
        }
        // The levels depend on the covariates, so the values they were computed at are named
        // first, whether they came from --at or from the last row.
        std::printf("Return levels at %s (level %s)\n", where.c_str(), n(o.level).c_str());
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const kvt_fit_return_level& r = levels[i];
            std::printf("  T %-8s x %-14s se %-14s", n(o.periods[i]).c_str(), n(r.x).c_str(),
                        n(r.se).c_str());
            if (bits) {
                std::printf(" delta [%s, %s]", n(r.delta[0]).c_str(), n(r.delta[1]).c_str());
            }
            std::printf("\n");
        }
    }
    // Checked for the same reason as in run_gev(): a buffered write can fail as late as the flush.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kvt-fit: write error\n");
        return 2;
    }
    return 0;
}

// Options, input, fit, further results, output, in that order. Covariates and the GEV law branch
// off to functions of their own, so what follows those branches is the stationary Gumbel fit. Each
// branch prints for itself and returns the exit status.
int run(int argc, char** argv)
{
    const Options o = parse_options(argc, argv);
    const Sample sample = read_values(o);
    if (!o.covariates.empty()) {
        return run_trend(o, sample);
    }
    kvt_fit_cli::BlockReport report;
    const kvt_fit_cli::BlockReport* blocks = nullptr;
    // A copy, because the fit may need other values than those read, while the sample itself is
    // still wanted for its line numbers and its count of missing values.
    std::vector<double> x = sample.x;
    if (!o.block.empty()) {
        // From here on x holds one maximum per kept block, and indices into it no longer match
        // sample.lines. No lookup goes wrong, since line numbers are used for weights and a record
        // with times cannot have any.
        x = kvt_fit_cli::block_maxima(sample.t, sample.x, sample.lines, sample.name, o.block,
                                      o.min_coverage, &report);
        blocks = &report;
    } else if (!o.time_column.empty()) {
        // Times without --block: the values are fitted as they stand. The reader stored missing
        // ones as NaN, so these have to be taken out here; without --time-column it never stores
        // any.
        kvt_fit_cli::warn_if_raw_record(sample.t);
        x.erase(std::remove_if(x.begin(), x.end(), [](double v) { return std::isnan(v); }),
                x.end());
    }
    if (o.gev) {
        return run_gev(o, sample, x);
    }
    // Where this is not null, x is still the plain copy of sample.x, because weights exclude a
    // time column. Weight i therefore belongs to value i.
    const double* const w = o.weights.empty() ? nullptr : sample.w.data();
    kvt_fit_gumbel1 fit;
    const int status = o.method == KVT_FIT_METHOD_MLE
                           ? kvt_fit_gumbel1_mle(x.data(), w, x.size(), &fit)
                           : kvt_fit_gumbel1_lmom(x.data(), w, x.size(), &fit);
    // Turns the index of the bad weight into the line and field of the input. Any other failure,
    // or an index without a line, gets the general message below.
    if (status == KVT_FIT_BAD_WEIGHT && w != nullptr && fit.index < sample.lines.size()) {
        fail(sample.name + ":" + std::to_string(sample.lines[fit.index]) + ": field " +
             std::to_string(sample.weight_field + 1) + ": " + kvt_fit_status_message(status));
    }
    if (status != KVT_FIT_OK) {
        fail(std::string("cannot fit ") + std::to_string(x.size()) + " values: " +
             kvt_fit_status_message(status));
    }
    std::vector<kvt_fit_return_level> levels(o.periods.size());
    // Filled with NaN so that a period without an exact interval can be recognised.
    std::vector<Pair> exact(o.periods.size(), Pair{kNaN, kNaN});
    for (std::size_t i = 0; i < o.periods.size(); ++i) {
        // The mask takes out the exact bit, because exact intervals come from a function of their
        // own just below.
        const int s = kvt_fit_gumbel1_return_level(&fit, x.data(), w, x.size(),
                                                   1.0 / o.periods[i], o.level,
                                                   o.intervals & KVT_FIT_INTERVAL_BOTH, &levels[i]);
        if (s != KVT_FIT_OK) {
            fail("return period " + number(o.periods[i], false) + ": " +
                 kvt_fit_status_message(s));
        }
        // A failure here ends the program rather than leaving NaN in the output, since the user
        // asked for this interval explicitly. The words "exact interval" in the message tell it
        // from a failure of the level itself.
        if ((o.intervals & KVT_FIT_INTERVAL_EXACT) != 0) {
            const int e = kvt_fit_gumbel1_exact_interval(&fit, x.data(), w, x.size(),
                                                         KVT_FIT_PARAMETER_LEVEL, 1.0 / o.periods[i],
                                                         o.level, exact[i].data());
            if (e != KVT_FIT_OK) {
                fail("return period " + number(o.periods[i], false) + ": exact interval: " +
                     kvt_fit_status_message(e));
            }
        }
    }
    Extras extra;
    kvt_fit_gof gof;
    if (o.gof) {
        // Takes no weights, which is why parse_options() refuses --gof together with --weights.
        const int s = kvt_fit_gumbel1_gof(&fit, x.data(), x.size(), o.gof_replicates, 1, &gof);
        if (s != KVT_FIT_OK) {
            fail(std::string("goodness of fit: ") + kvt_fit_status_message(s));
        }
        extra.gof = &gof;
    }
    // the exact intervals need an unweighted sample; the delta ones do not
    // (none at all with --intervals none)
    const unsigned exceed_bits =
        o.intervals == 0 ? 0u
                         : KVT_FIT_INTERVAL_DELTA | (w == nullptr ? KVT_FIT_INTERVAL_EXACT : 0u);
    // With --intervals none the parameters get no intervals, and have stays false.
    if (o.intervals != 0) {
        ParameterIntervals& pi = extra.parameters;
        pi.have = true;
        const int which[2] = {KVT_FIT_PARAMETER_MU, KVT_FIT_PARAMETER_BETA};
        for (int k = 0; k < 2; ++k) {
            // Delta and profile intervals come first, and the exact one is tried only if they
            // succeeded. Both share s, so the one check at the end of the loop reports whichever
            // call failed.
            int s = kvt_fit_gumbel1_parameter_interval(&fit, x.data(), w, x.size(), which[k],
                                                       o.level, o.intervals & KVT_FIT_INTERVAL_BOTH,
                                                       &pi.p[k]);
            if (s == KVT_FIT_OK && (o.intervals & KVT_FIT_INTERVAL_EXACT) != 0) {
                s = kvt_fit_gumbel1_exact_interval(&fit, x.data(), w, x.size(), which[k], 0.5,
                                                   o.level, pi.exact[k].data());
            }
            if (s != KVT_FIT_OK) {
                fail(std::string(k ? "beta" : "mu") + ": interval: " + kvt_fit_status_message(s));
            }
        }
    }
    // Set before the loop over the levels, which uses it to decide whether a risk over several
    // blocks is wanted.
    extra.life = o.design_life != 0.0;
    extra.levels.resize(o.levels.size());
    for (std::size_t i = 0; i < o.levels.size(); ++i) {
        // Without --design-life the life passed is 1 block, and the printers leave out the risk.
        // The intervals come from exceed_bits: "--intervals profile" on an unweighted sample still
        // gives delta and exact ones here, since a period has no profile interval.
        const int s = kvt_fit_gumbel1_exceedance(&fit, x.data(), w, x.size(), o.levels[i],
                                                 extra.life ? o.design_life : 1.0, o.level,
                                                 exceed_bits, &extra.levels[i]);
        if (s != KVT_FIT_OK) {
            fail("level " + number(o.levels[i], false) + ": " + kvt_fit_status_message(s));
        }
    }
    if (extra.life) {
        DesignLife& d = extra.design;
        // Converts the risk over the whole life into a probability per block. From there the
        // design level is an ordinary return level at that q; for a life of 1 block q is the risk
        // itself.
        d.q = kvt_fit_design_probability(o.risk, o.design_life);
        int s = kvt_fit_gumbel1_return_level(&fit, x.data(), w, x.size(), d.q, o.level,
                                             o.intervals & KVT_FIT_INTERVAL_BOTH, &d.r);
        // Unlike the return levels, the design level gets its exact interval whenever intervals
        // are wanted and the sample is unweighted, even if --intervals does not name it. Otherwise
        // d.exact keeps its NaN, and the printers leave it out.
        if (s == KVT_FIT_OK && w == nullptr && o.intervals != 0) {
            s = kvt_fit_gumbel1_exact_interval(&fit, x.data(), w, x.size(), KVT_FIT_PARAMETER_LEVEL,
                                               d.q, o.level, d.exact.data());
        }
        if (s != KVT_FIT_OK) {
            fail(std::string("design life: ") + kvt_fit_status_message(s));
        }
    }
    // Reached only when every computation has succeeded, so bad input never leaves partial results
    // on standard output.
    if (o.json) {
        print_json(o, sample, fit, levels, exact, blocks, extra);
    } else {
        print_table(o, sample, fit, levels, exact, blocks, extra);
    }
    // The last chance to notice that the results did not reach their destination; a script that
    // checks the exit status then sees 2.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "kvt-fit: write error\n");
        return 2;
    }
    return 0;
}

} // namespace

// No exception leaves the program: each ends it as bad input does.
int main(int argc, char** argv)
{
    // Errors found by fail() and usage_error() never reach these handlers, as they exit directly.
    // What arrives here are exceptions, such as the std::runtime_error with which block_maxima()
    // refuses a record.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Has to come before the handler of std::exception, its base class. A fixed text is
        // written because building a message could need the memory that has just run out.
        std::fputs("kvt-fit: out of memory\n", stderr);
    } catch (const std::exception& e) {
        // Messages thrown by block_maxima() are written for the user and carry no prefix of their
        // own, so it is added here.
        std::fprintf(stderr, "kvt-fit: %s\n", e.what());
    } catch (...) {
        std::fputs("kvt-fit: unexpected error\n", stderr);
    }
    // Reached after any of the handlers, and gives the same status as bad usage or bad input.
    return 2;
}
