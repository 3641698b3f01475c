// SPDX-License-Identifier: MIT
#include "hard_inputs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvt_test {
namespace {

// The whole field as a double (strtod syntax: hex floats, inf, nan), or
// false if any of it is left over.
bool parse_double(const std::string& field, double& x)
{
    char* end = nullptr;
    x = std::strtod(field.c_str(), &end);
    // No conversion leaves end at the start, and trailing text leaves it on a character other than
    // the terminator, so "0.5x" fails.
    return end != field.c_str() && *end == '\0';
}

} // namespace

std::vector<HardInput> read_hard_inputs(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<HardInput> out;
    std::string line;
    // Counted from 1 and over skipped lines too, so the number in a HardInput or an error message
    // is the line's place in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        std::string comment;
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            comment = line.substr(hash + 1);
            line.resize(hash);
        }
        std::istringstream fields(line);
        std::string name, p, a, b, extra;
        // A blank line, or one that held only a comment, has no first field.
        if (!(fields >> name)) {
            continue;
        }
        // An unknown name gets the same two flags as Pinv, so the names are checked below. This in
        // hides the stream only inside the loop body.
        HardInput in{name == "Qinv" || name == "Q",
                     name == "P" || name == "Q",
                     0.0,
                     0.0,
                     0.0,
                     comment,
                     number};
        // A fifth field is an error, just like a missing one.
        if (!(fields >> p >> a >> b) || (fields >> extra) ||
            (name != "Pinv" && name != "Qinv" && name != "P" && name != "Q") ||
            !parse_double(p, in.p) || !parse_double(a, in.a) || !parse_double(b, in.b)) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": malformed line");
        }
        out.push_back(in);
    }
    return out;
}

} // namespace kvt_test
