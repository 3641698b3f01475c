// SPDX-License-Identifier: MIT
// Reads the JSON that kvt-fit printed for a series and checks that every
// number reads back as the very double the library computes for it.
//
//   kvt_fit_json_check JSON SERIES COLUMN METHOD INTERVALS
//
// SERIES is a CSV file with a header, COLUMN the 1-based column, METHOD mle
// or lmom, INTERVALS the KVT_FIT_INTERVAL_ bits kvt-fit was run with; the
// return periods are the default 2, 10, 100, 1000 at level 0.95.

#include <kvt_fit.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

int failures = 0;

void check(const std::string& what, const std::string& text, double want)
{
    const bool null = text == "null";
    bool same = false;
    // JSON has no infinity or NaN, so null matches any non-finite value, and a null for a finite
    // value is a mismatch.
    if (null) {
        same = !std::isfinite(want);
    } else {
        char* end = nullptr;
        const double got = std::strtod(text.c_str(), &end);
        // The bytes are compared, not the values: 0.0 and -0.0 differ here although == calls them
        // equal, and a number off by one unit in the last place fails.
        same = *end == '\0' && std::memcmp(&got, &want, sizeof got) == 0;
    }
    if (!same) {
        std::printf("%s: printed '%s', library %.17g\n", what.c_str(), text.c_str(), want);
        ++failures;
    }
}

// The JSON tokens after each "key": in order, as text: numbers, null, or
// the brackets themselves.
struct Reader {
    std::string s;
    // The cursor shared by both methods. It only moves forward, so keys must be asked for in the
    // order they are printed.
    std::size_t pos = 0;
    void expect_key(const std::string& key)
    {
        // The quotes and the colon are part of the search, so "a" is not found inside "beta". A
        // space before the colon would make the key count as missing.
        const std::string k = "\"" + key + "\":";
        const std::size_t at = s.find(k, pos);
        if (at == std::string::npos) {
            std::printf("key %s missing\n", key.c_str());
            // Without the key the later tokens could not be matched to their values, so this ends
            // the run instead of counting a mismatch.
            std::exit(1);
        }
        pos = at + k.size();
    }
    std::string token()
    {
        // Opening and closing square brackets are skipped like commas, so nested arrays read as a
        // flat list: [[1,2],[3,4]] gives 1, 2, 3, 4 in four calls. A closing brace ends a token
        // but is not skipped.
        while (pos < s.size() && std::strchr(" ,[]", s[pos]) != nullptr) {
            ++pos;
        }
        const std::size_t start = pos;
        while (pos < s.size() && std::strchr(" ,[]}", s[pos]) == nullptr) {
            ++pos;
        }
        return s.substr(start, pos - start);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: kvt_fit_json_check JSON SERIES COLUMN METHOD INTERVALS\n");
        return 2;
    }
    std::ifstream json(argv[1]);
    std::stringstream buf;
    buf << json.rdbuf();
    Reader r{buf.str()};
    std::ifstream series(argv[2]);
    const int column = std::atoi(argv[3]);
    const bool mle = std::strcmp(argv[4], "mle") == 0;
    const unsigned intervals = static_cast<unsigned>(std::atoi(argv[5]));
    std::string line;
    // Drops the header line.
    std::getline(series, line);
    std::vector<double> x;
    while (std::getline(series, line)) {
        std::stringstream row(line);
        std::string field;
        // Each pass overwrites field, so after column passes it holds the wanted one: for column
        // 3, the third.
        for (int c = 0; c < column; ++c) {
            std::getline(row, field, ',');
        }
        x.push_back(std::strtod(field.c_str(), nullptr));
    }
    kvt_fit_gumbel1 fit;
    const int status = mle ? kvt_fit_gumbel1_mle(x.data(), nullptr, x.size(), &fit)
                           : kvt_fit_gumbel1_lmom(x.data(), nullptr, x.size(), &fit);
    if (status != KVT_FIT_OK) {
        std::printf("fit failed: %s\n", kvt_fit_status_message(status));
        return 1;
    }
    r.expect_key("model");
    // Tokens keep their quotes, so the expected strings carry them too.
    if (r.token() != "\"gumbel\"") {
        std::printf("wrong model\n");
        ++failures;
    }
    r.expect_key("method");
    if (r.token() != (mle ? "\"mle\"" : "\"lmom\"")) {
        std::printf("wrong method\n");
        ++failures;
    }
    r.expect_key("n");
    check("n", r.token(), static_cast<double>(x.size()));
    // The order must follow the printed order, because the reader cannot go back.
    const char* keys[] = {"mu", "beta", "a", "ln_b", "loglik"};
    const double values[] = {fit.mu, fit.beta, fit.a, fit.ln_b, fit.loglik};
    for (int i = 0; i < 5; ++i) {
        r.expect_key(keys[i]);
        check(keys[i], r.token(), values[i]);
    }
    r.expect_key("cov");
    for (int i = 0; i < 4; ++i) {
        // Row by row: i = 2 is cov[1][0], i = 3 is cov[1][1].
        check("cov", r.token(), fit.cov[i / 2][i % 2]);
    }
    r.expect_key("return_levels");
    for (double T : {2.0, 10.0, 100.0, 1000.0}) {
        kvt_fit_return_level level;
        // The library takes an exceedance probability, so the period T = 100 becomes q = 0.01.
        kvt_fit_gumbel1_return_level(&fit, x.data(), nullptr, x.size(), 1.0 / T, 0.95, intervals,
                                     &level);
        const std::string at = "T = " + std::to_string(T) + ": ";
        r.expect_key("T");
        check(at + "T", r.token(), T);
        r.expect_key("q");
        check(at + "q", r.token(), level.q);
        r.expect_key("x");
        check(at + "x", r.token(), level.x);
        r.expect_key("se");
        check(at + "se", r.token(), level.se);
        const char* names[] = {"delta", "profile"};
        const unsigned bits[] = {KVT_FIT_INTERVAL_DELTA, KVT_FIT_INTERVAL_PROFILE};
        const double* ends[] = {level.delta, level.profile};
        for (int k = 0; k < 2; ++k) {
            r.expect_key(names[k]);
            // The bits come from the library's result, not from the command line. A computed
            // interval is two tokens, lower index first; one left out must be a single null.
            if (level.intervals & bits[k]) {
                check(at + names[k], r.token(), ends[k][0]);
                check(at + names[k], r.token(), ends[k][1]);
            } else if (r.token() != "null") {
                std::printf("%s%s: not null\n", at.c_str(), names[k]);
                ++failures;
            }
        }
    }
    // The keys found above guarantee that the text is not empty, so back() is valid. The output
    // must end with a newline.
    if (r.s.find("\"return_levels\"") == std::string::npos || r.s.back() != '\n') {
        std::printf("malformed JSON\n");
        ++failures;
    }
    std::printf("%s: %d mismatches\n", argv[1], failures);
    return failures == 0 ? 0 : 1;
}
