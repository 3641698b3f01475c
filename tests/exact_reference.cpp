// SPDX-License-Identifier: MIT
#include "exact_reference.h"

#include <cmath>
#include <cstddef>
#include <stdexcept>

namespace kvt_oracle {

namespace {

using ld = long double;

// The 16-point Gauss-Legendre rule on [-1, 1], by Newton's method on the
// Legendre polynomial in long double.
struct Rule {
    ld x[16], w[16];
    Rule() {
        const int m = 16;
        for (int i = 0; i < m; ++i) {
            ld z = std::cos(3.14159265358979323846264338327950288L * (i + 0.75L) / (m + 0.5L));
            ld dp = 0;
            for (int it = 0; it < 100; ++it) {
                ld p0 = 1, p1 = z;
                for (int k = 2; k <= m; ++k) {
                    const ld p2 = ((2 * k - 1) * z * p1 - (k - 1) * p0) / k;
                    p0 = p1;
                    p1 = p2;
                }
                dp = m * (z * p1 - p0) / (z * z - 1);
                const ld dz = p1 / dp;
                z -= dz;
                if (std::fabs(dz) < 1e-22L) {
                    break;
                }
            }
            x[i] = z;
            w[i] = 2 / ((1 - z * z) * dp * dp);
        }
    }
};

const Rule& rule() {
    static const Rule r;
    return r;
}

// ln of h(t) t at v = ln t, unnormalised; and its derivative by v.
ld log_h(const ExactRef& r, ld v, ld* deriv = nullptr) {
    const ld t = std::exp(v);
    const ld n = static_cast<ld>(r.a.size());
    ld sa = 0, s0 = 0, s1 = 0;
    for (ld a : r.a) {
        const ld e = std::exp(-a * t);
        sa += a;
        s0 += e;
        s1 += a * e;
    }
    if (deriv != nullptr) {
        *deriv = (n - 1) - t * (sa - n * s1 / s0);
    }
    return (n - 1) * v - t * sa - n * std::log(s0);
}

ld log_s(const ExactRef& r, ld t) {
    ld s0 = 0;
    for (ld a : r.a) {
        s0 += std::exp(-a * t);
    }
    return std::log(s0);
}

// Q_n(X) = e^-X sum_(k<n) X^k / k! for ln X = lx, and P_n = 1 - Q_n.
ld upper_gamma(std::size_t n, ld lx) {
    if (lx > 9.3L) { // X > 10900: e^-X leaves long double; Q_n is 0 for n below X / 2
        if (static_cast<ld>(n) < std::exp(lx) / 2) {
            return 0;
        }
        throw std::runtime_error("reference: incomplete gamma out of its range");
    }
    const ld x = std::exp(lx);
    ld term = std::exp(-x), sum = 0;
    for (std::size_t k = 0; k < n; ++k) {
        if (k > 0) {
            term *= x / static_cast<ld>(k);
        }
        sum += term;
    }
    return sum;
}

ld lower_gamma(std::size_t n, ld lx) {
    return 1 - upper_gamma(n, lx);
}

// Nodes (v, weight e^(L - L0)) of the rule on panels of [a, b] no wider
// than `width(v)`.
template <class Width>
void nodes(const ExactRef& r, ld a, ld b, Width width, ld l0, std::vector<ld>* v,
           std::vector<ld>* wt) {
    const Rule& q = rule();
    ld left = a;
    while (left < b) {
        const ld right = std::fmin(b, left + width(left));
        const ld mid = (left + right) / 2, half = (right - left) / 2;
        for (int k = 0; k < 16; ++k) {
            const ld x = mid + half * q.x[k];
            v->push_back(x);
            wt->push_back(half * q.w[k] * std::exp(log_h(r, x) - l0));
        }
        left = right;
    }
}

struct Law {
    std::vector<ld> v, wt, ls; // nodes, weights, ln S
    ld total = 0;
};

// The nodes for the law of (y - s) / T near (w, y): panels of sigma / 4,
// narrowed where P_n(X(v)) is neither below 1e-22 nor above 1 - 1e-22 so
// that ln X changes by at most 0.6 / sqrt(n) across one.
Law level_nodes(const ExactRef& r, ld w, ld y) {
    const std::size_t n = r.a.size();
    // The zone of ln X, by bisection on the incomplete gamma functions.
    ld zone[2];
    for (int side = 0; side < 2; ++side) {
        ld a = std::log(static_cast<ld>(n)), b = a + (side == 0 ? -1 : 1);
        auto outside = [&](ld lx) {
            return side == 0 ? lower_gamma(n, lx) < 1e-22L : upper_gamma(n, lx) < 1e-22L;
        };
        while (!outside(b)) {
            b = a + 2 * (b - a);
        }
        for (int i = 0; i < 100; ++i) {
            const ld m = (a + b) / 2;
            (outside(m) ? b : a) = m;
        }
        zone[side] = b;
    }
    const ld l0 = log_h(r, (r.lo + r.hi) / 2);
    const ld rn = std::sqrt(static_cast<ld>(n));
    Law law;
    nodes(
        r, r.lo, r.hi,
        [&](ld v) {
            const ld t = std::exp(v);
            ld s0 = 0, s1 = 0;
            for (ld a : r.a) {
                const ld e = std::exp(-a * t);
                s0 += e;
                s1 += a * e;
            }
            const ld lx = std::log(s0) + w * t - y;
            const ld slope = std::fabs(t * (w - s1 / s0));
            const ld reach = slope * r.sigma / 4;
            if (lx + reach < zone[0] || lx - reach > zone[1]) {
                return r.sigma / 4;
            }
            return std::fmin(r.sigma / 4, 0.6L / (rn * slope + 1e-30L));
        },
        l0, &law.v, &law.wt);
    for (std::size_t j = 0; j < law.v.size(); ++j) {
        law.ls.push_back(log_s(r, std::exp(law.v[j])));
        law.total += law.wt[j];
    }
    return law;
}

ld level_law(const ExactRef& r, const Law& law, ld w, ld y) {
    ld f = 0;
    for (std::size_t j = 0; j < law.v.size(); ++j) {
        const ld t = std::exp(law.v[j]);
        f += law.wt[j] * lower_gamma(r.a.size(), law.ls[j] + w * t - y);
    }
    return f / law.total;
}

// Bisection for the root of an increasing f, from [guess - width, guess + width].
template <class F>
ld bisect(F f, ld guess, ld width) {
    ld lo = guess - width, hi = guess + width;
    for (int i = 0; f(lo) > 0; ++i) {
        lo -= (width *= 2);
        if (i > 200) {
            throw std::runtime_error("reference: no bracket");
        }
    }
    width = (hi - guess);
    for (int i = 0; f(hi) < 0; ++i) {
        hi += (width *= 2);
        if (i > 200) {
            throw std::runtime_error("reference: no bracket");
        }
    }
    for (int i = 0; i < 200 && hi - lo > 1e-16L * (std::fabs(lo) + std::fabs(hi) + 1); ++i) {
        const ld m = (lo + hi) / 2;
        (f(m) < 0 ? lo : hi) = m;
    }
    return (lo + hi) / 2;
}

} // namespace

ExactRef exact_reference(const std::vector<double>& x, double mu, double beta) {
    ExactRef r;
    for (double v : x) {
        r.a.push_back((static_cast<ld>(v) - mu) / beta);
    }
    r.mu = mu;
    r.beta = beta;
    // The mode: L' decreasing, by bisection on [-80, 20].
    ld lo = -80, hi = 20, d = 0;
    for (int i = 0; i < 200; ++i) {
        const ld m = (lo + hi) / 2;
        log_h(r, m, &d);
        (d > 0 ? lo : hi) = m;
    }
    const ld mode = (lo + hi) / 2;
    const ld top = log_h(r, mode);
    ld d1 = 0, d2 = 0;
    const ld eps = 1e-5L;
    log_h(r, mode + eps, &d1);
    log_h(r, mode - eps, &d2);
    r.sigma = 1 / std::sqrt((d2 - d1) / (2 * eps));
    // Where L is 60 below the mode, on each side.
    for (int side = 0; side < 2; ++side) {
        const ld sign = side == 0 ? -1 : 1;
        ld a = 0, b = r.sigma;
        while (log_h(r, mode + sign * b) > top - 60) {
            b *= 2;
        }
        for (int i = 0; i < 200; ++i) {
            const ld m = (a + b) / 2;
            (log_h(r, mode + sign * m) > top - 60 ? a : b) = m;
        }
        (side == 0 ? r.lo : r.hi) = mode + sign * b;
    }
    return r;
}

void exact_beta_ends(const ExactRef& r, double level, const double guess[2], double ends[2]) {
    const ld l0 = log_h(r, (r.lo + r.hi) / 2);
    auto mass = [&](ld b) {
        std::vector<ld> v, wt;
        nodes(r, r.lo, b, [&](ld) { return r.sigma / 8; }, l0, &v, &wt);
        ld s = 0;
        for (ld x : wt) {
            s += x;
        }
        return s;
    };
    const ld total = mass(r.hi);
    const ld alpha = (1 - static_cast<ld>(level)) / 2;
    // beta = beta^ / t: the lower end from the upper quantile of T.
    for (int i = 0; i < 2; ++i) {
        const ld p = i == 0 ? 1 - alpha : alpha;
        const ld v = bisect([&](ld v0) { return mass(v0) / total - p; },
                            std::log(r.beta / guess[i]), 1e-8L);
        ends[i] = static_cast<double>(r.beta / std::exp(v));
    }
}

void exact_level_ends(const ExactRef& r, double y, double level, const double guess[2],
                      double ends[2]) {
    const ld alpha = (1 - static_cast<ld>(level)) / 2;
    for (int i = 0; i < 2; ++i) {
        const ld p = i == 0 ? alpha : 1 - alpha;
        // Again with the panels made at the root if it is far from the guess.
        ld root = (guess[i] - r.mu) / r.beta;
        for (int pass = 0; pass < 2; ++pass) {
            const ld from = root;
            const Law law = level_nodes(r, root, y);
            root = bisect([&](ld v) { return level_law(r, law, v, y) - p; }, root,
                          1e-8L * (std::fabs(root) + 1));
            if (std::fabs(root - from) < 1e-8L * (std::fabs(root) + 1)) {
                break;
            }
        }
        ends[i] = static_cast<double>(r.mu + r.beta * root);
    }
}

void exact_y_ends(const ExactRef& r, double x, double level, const double guess[2],
                  double ends[2]) {
    const ld alpha = (1 - static_cast<ld>(level)) / 2;
    const ld xi = (static_cast<ld>(x) - r.mu) / r.beta;
    for (int i = 0; i < 2; ++i) {
        const ld p = i == 0 ? 1 - alpha : alpha;
        ld root = guess[i];
        for (int pass = 0; pass < 2; ++pass) {
            const ld from = root;
            const Law law = level_nodes(r, xi, root);
            root = bisect([&](ld y) { return p - level_law(r, law, xi, y); }, root,
                          1e-8L * (std::fabs(root) + 1));
            if (std::fabs(root - from) < 1e-8L * (std::fabs(root) + 1)) {
                break;
            }
        }
        ends[i] = static_cast<double>(root);
    }
}

} // namespace kvt_oracle
