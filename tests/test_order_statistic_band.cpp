// SPDX-License-Identifier: MIT
// kvt_fit_order_statistic_band against 40-digit mpmath quantiles of the Beta
// law (tools/order_statistic_band_reference.py prints the table), both
// forms; then the order of the ends across ranks, and the statuses.

#include <kvt_fit.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// One row of the reference table. The exceedance ends are the complements with their order
// swapped: for n = 2 and rank 1, hi 0.84189 gives exceedance_lo 0.15811. They are stored
// separately because subtracting from 1 in double would lose the digits of a small end.
struct BandCase {
    std::size_t n;
    double level;
    std::size_t rank; // i, from 1
    double lo, hi;    // of P(X <= x_(i))
    double exceedance_lo, exceedance_hi;
};

// The first row is the uniform law, with (1 - level) / 2 cut off at each end. Its
// 0.025000000000000022 instead of 0.025 comes from the double nearest 0.95, so new rows must be
// computed from the level as a double, not as a decimal.
const BandCase kCases[] = {
    {1, 0.95, 1, 0.025000000000000022204, 0.9749999999999999778, 0.025000000000000022204, 0.9749999999999999778},
    {2, 0.95, 1, 0.012579117093425060372, 0.84188611699158096318, 0.15811388300841903682, 0.98742088290657493963},
    {2, 0.95, 2, 0.15811388300841903682, 0.98742088290657493963, 0.012579117093425060372, 0.84188611699158096318},
    {5, 0.9, 3, 0.18925537743777077514, 0.81074462256222922486, 0.18925537743777077514, 0.81074462256222922486},
    {5, 0.999, 1, 0.00010002000600210088717, 0.78132758521134434988, 0.21867241478865565012, 0.99989997999399789911},
    {5, 0.5, 5, 0.75785828325519904117, 0.94408751129490198216, 0.055912488705098017836, 0.24214171674480095883},
    {40, 0.95, 1, 0.00063274493204941952804, 0.088097302878802370265, 0.91190269712119762973, 0.99936725506795058047},
    {40, 0.95, 7, 0.073382729352085192996, 0.29835266683957645659, 0.70164733316042354341, 0.926617270647914807},
    {40, 0.95, 20, 0.33801781373723461702, 0.6387198647359379017, 0.3612801352640620983, 0.66198218626276538298},
    {40, 0.95, 40, 0.91190269712119762973, 0.99936725506795058047, 0.00063274493204941952804, 0.088097302878802370265},
    {1000, 0.95, 1, 0.000025317487491294065907, 0.0036820838968656712011, 0.9963179161031343288, 0.99997468251250870593},
    {1000, 0.99, 3, 0.00033814452906649337092, 0.0092401306362055784982, 0.9907598693637944215, 0.99966185547093350663},
    {1000, 0.8, 500, 0.47925099084977477028, 0.51975043616119269777, 0.48024956383880730223, 0.52074900915022522972},
    {1000, 0.95, 1000, 0.9963179161031343288, 0.99997468251250870593, 0.000025317487491294065907, 0.0036820838968656712011},
    {100000, 0.95, 1, 2.5317804779333163006e-7, 0.00003688811415792420288, 0.9999631118858420758, 0.99999974682195220667},
    {100000, 0.95, 100000, 0.9999631118858420758, 0.99999974682195220667, 2.5317804779333163006e-7, 0.00003688811415792420288},
    {100000, 0.95, 2, 2.4221019627031557001e-6, 0.000055715160347742750884, 0.99994428483965225725, 0.99999757789803729684},
    {100000, 0.95, 3, 6.1867639589220333073e-6, 0.000072244989365047896833, 0.9999277550106349521, 0.99999381323604107797},
    {100000, 0.95, 99998, 0.9999277550106349521, 0.99999381323604107797, 6.1867639589220333073e-6, 0.000072244989365047896833},
    {100000, 0.95, 99999, 0.99994428483965225725, 0.99999757789803729684, 2.4221019627031557001e-6, 0.000055715160347742750884},
    {100000, 0.95, 40, 0.00028578075975967461468, 0.00053310467914179225583, 0.99946689532085820774, 0.99971421924024032539},
    {100000, 0.95, 99961, 0.99946689532085820774, 0.99971421924024032539, 0.00028578075975967461468, 0.00053310467914179225583},
    {10000, 0.95, 5000, 0.49015138058998048953, 0.50974864834840141459, 0.49025135165159858541, 0.50984861941001951047},
    {10000, 0.999, 9990, 0.99747636998158187143, 0.99967966769769034107, 0.00032033230230965893157, 0.0025236300184181285652},
};

// Divides by want, which must therefore be positive, as it is in every row. An absolute 1e-13
// would be too loose for the ends near 2.5e-7, where it would accept an error in about the seventh
// digit.
double relative(double got, double want)
{
    return std::fabs(got - want) / want;
}

// The rows of n >= 10^4 take a second natively: only where the big fit cases run.
TEST(OrderStatisticBand, AgainstMpmath)
{
    // Identifies one call of the function. Levels are compared exactly, which works because equal
    // levels in the table come from equal literals.
    struct Key {
        std::size_t n;
        double level;
        int exceedance;
        bool operator<(const Key& k) const
        {
            return std::tie(n, level, exceedance) < std::tie(k.n, k.level, k.exceedance);
        }
    };
    // One call fills the ends of all n ranks, so rows that differ only in rank share its result:
    // the eight rows with n = 100000 need two calls, one for each form. The pair holds the lower
    // ends first, then the upper.
    std::map<Key, std::pair<std::vector<double>, std::vector<double>>> bands;
    for (const BandCase& c : kCases) {
        if (c.n > 1000 && !KVT_FIT_BIG_CASES)
            continue;
        for (int exceedance : {0, 1}) {
            auto& band = bands[Key{c.n, c.level, exceedance}];
            // Indexing the map creates an empty pair on first use, so an empty vector marks a band
            // not yet computed.
            if (band.first.empty()) {
                band.first.resize(c.n);
                band.second.resize(c.n);
                ASSERT_EQ(kvt_fit_order_statistic_band(c.n, c.level, exceedance, band.first.data(),
                                                       band.second.data()),
                          KVT_FIT_OK);
            }
            const double want_lo = exceedance ? c.exceedance_lo : c.lo;
            const double want_hi = exceedance ? c.exceedance_hi : c.hi;
            // Ranks count from 1, the output arrays from 0.
            const std::size_t i = c.rank - 1;
            EXPECT_LE(relative(band.first[i], want_lo), 1e-13)
                << "n " << c.n << " level " << c.level << " rank " << c.rank << " exceedance "
                << exceedance << ": " << band.first[i];
            EXPECT_LE(relative(band.second[i], want_hi), 1e-13)
                << "n " << c.n << " level " << c.level << " rank " << c.rank << " exceedance "
                << exceedance << ": " << band.second[i];
        }
    }
}

// Across the ranks both ends rise (the exceedance ones fall), each band
// holds its rank's mean i / (n + 1), the two forms are complements, and a
// wider level gives a wider band.
TEST(OrderStatisticBand, OrderAndComplements)
{
    const std::size_t n = 300;
    std::vector<double> lo(n), hi(n), elo(n), ehi(n), wlo(n), whi(n);
    ASSERT_EQ(kvt_fit_order_statistic_band(n, 0.9, 0, lo.data(), hi.data()), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_order_statistic_band(n, 0.9, 1, elo.data(), ehi.data()), KVT_FIT_OK);
    ASSERT_EQ(kvt_fit_order_statistic_band(n, 0.99, 0, wlo.data(), whi.data()), KVT_FIT_OK);
    for (std::size_t i = 0; i < n; ++i) {
        // The mean of the Beta law of rank i + 1, from 1/301 for the smallest value to 300/301 for
        // the largest.
        const double mean = (i + 1.0) / (n + 1.0);
        EXPECT_LT(lo[i], mean) << i;
        EXPECT_GT(hi[i], mean) << i;
        EXPECT_LT(wlo[i], lo[i]) << i;
        EXPECT_GT(whi[i], hi[i]) << i;
        // Here the expected value itself is rounded by the subtraction from 1, so the tolerance is
        // absolute; a relative one would be too strict for the small ends.
        EXPECT_NEAR(elo[i], 1.0 - hi[i], 1e-15) << i;
        EXPECT_NEAR(ehi[i], 1.0 - lo[i], 1e-15) << i;
        // The first rank has no predecessor. The rise is strict, so two equal neighbouring ends
        // also fail.
        if (i > 0) {
            EXPECT_GT(lo[i], lo[i - 1]) << i;
            EXPECT_GT(hi[i], hi[i - 1]) << i;
        }
    }
}

TEST(OrderStatisticBand, Statuses)
{
    double lo[3], hi[3];
    // An empty sample is valid and has nothing to write, so null arrays are accepted with it.
    EXPECT_EQ(kvt_fit_order_statistic_band(0, 0.95, 0, nullptr, nullptr), KVT_FIT_OK);
    // Both limits of the level are excluded. NaN is in the list because it fails every comparison,
    // so a test for level <= 0 or level >= 1 alone would let it through.
    for (double level : {0.0, 1.0, -0.5, 1.5, std::nan("")}) {
        // The slots start as ordinary numbers so that a NaN found afterwards must have been
        // written by the call. The first lower and last upper end stand for the whole arrays.
        lo[0] = hi[2] = 0.5;
        EXPECT_EQ(kvt_fit_order_statistic_band(3, level, 0, lo, hi), KVT_FIT_BAD_LEVEL) << level;
        EXPECT_TRUE(std::isnan(lo[0]) && std::isnan(hi[2])) << level;
    }
    // A missing array is an error, yet the one that was passed is still overwritten with NaN, so a
    // caller who ignores the status does not read stale numbers.
    lo[1] = 0.5;
    EXPECT_EQ(kvt_fit_order_statistic_band(3, 0.95, 0, lo, nullptr), KVT_FIT_NULL_POINTER);
    EXPECT_TRUE(std::isnan(lo[1]));
    EXPECT_EQ(kvt_fit_order_statistic_band(3, 0.95, 0, nullptr, hi), KVT_FIT_NULL_POINTER);
}

} // namespace
