#include "hard_inputs.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kvt_test {

std::vector<HardInput> read_hard_inputs(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<HardInput> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::string comment;
        const auto hash = line.find('#');
        if (hash != std::string::npos) {
            comment = line.substr(hash + 1);
            line.resize(hash);
        }
        std::istringstream fields(line);
        std::string name, p, a, b, extra;
        if (!(fields >> name)) {
            continue;
        }
        if (!(fields >> p >> a >> b) || (fields >> extra) ||
            (name != "Pinv" && name != "Qinv" && name != "P" && name != "Q")) {
            throw std::runtime_error(path + ":" + std::to_string(number) + ": malformed line");
        }
        out.push_back({name == "Qinv" || name == "Q", name == "P" || name == "Q",
                       std::strtod(p.c_str(), nullptr), std::strtod(a.c_str(), nullptr),
                       std::strtod(b.c_str(), nullptr), comment, number});
    }
    return out;
}

} // namespace kvt_test
