# SPDX-License-Identifier: MIT
# Plots the accuracy data written by `accuracy_report --plot docs/accuracy.dat
# --plot-cdf docs/accuracy_cdf.dat` and `accuracy_report --functions forms
# --plot-forms docs/accuracy_forms.dat`.
# Run from the repository root:  gnuplot docs/plot_accuracy.gp
set terminal svg size 900,2590 dynamic noenhanced font "sans,12" background "white"
set output "docs/accuracy.svg"
set datafile commentschars "#"
set datafile missing "NaN"
set multiplot layout 7,1 title "kvt type-1 Gumbel functions, a = b = 1: largest error per bin, against MPFR"

set key top right opaque box
set grid
set xlabel "probability passed (P for Pinv, Q for Qinv)"
set ylabel "error in units of 2^-53 (|x| + 1/|a|)"
set yrange [0:3.5]
set y2label "relative error, ulps of x"
set logscale y2
set y2range [0.1:1e6]
set y2tics
set ytics nomirror
set xrange [0:1]
set arrow 1 from 0,3 to 1,3 nohead dashtype 2 linecolor "gray40"
set label 1 "documented bound (common path)" at 0.02,3.15 textcolor "gray40"
plot "docs/accuracy.dat" index 0 using 1:2 with lines linewidth 2 title "Pinv", \
     ""                  index 0 using 1:4 with lines linewidth 2 title "Qinv", \
     ""                  index 0 using 1:3 axes x1y2 with lines dashtype 3 title "Pinv, ulps of x", \
     ""                  index 0 using 1:5 axes x1y2 with lines dashtype 3 title "Qinv, ulps of x"

unset y2label
unset logscale y2
unset y2tics
set ytics mirror
unset label 1
set xlabel "log10 of the probability passed (tail probabilities down to 2^-1074)"
set xrange [-324:0]
set key bottom right opaque box
set arrow 1 from -324,3 to 0,3 nohead dashtype 2 linecolor "gray40"
plot "docs/accuracy.dat" index 1 using 1:2 with linespoints linewidth 2 title "Pinv (small P)", \
     ""                  index 1 using 1:4 with linespoints linewidth 2 title "Qinv (small Q)"

# P and Q: error in ulps of the exact value against x, with the documented
# bound 3 (1 + kappa) (its smallest value in each bin).
unset arrow 1
set logscale y
set format y "1e%L"
set ylabel "error, ulps of the exact P or Q"
set yrange [0.01:1e5]
set xlabel "x (P and Q, a = b = 1)"
set xrange [-7:8]
set key top right opaque box
plot "docs/accuracy_cdf.dat" index 0 using 1:2 with lines linewidth 2 title "P", \
     ""                      index 0 using 1:4 with lines linewidth 2 title "Q", \
     ""                      index 0 using 1:3 with lines dashtype 2 title "bound for P", \
     ""                      index 0 using 1:5 with lines dashtype 3 title "bound for Q"

set xlabel "x (far upper tail: Q from 1e-4 down to the smallest subnormal)"
set xrange [8:746]
plot "docs/accuracy_cdf.dat" index 1 using 1:4 with lines linewidth 2 title "Q", \
     ""                      index 1 using 1:5 with lines dashtype 3 title "bound for Q"

# lnP, lnQ, pdf, lnpdf and hazard: error in ulps of the exact value against
# x, each with its documented bound c (1 + kappa) (lnpdf: plus its absolute
# term) dashed in the same colour.
set ylabel "error, ulps of the exact value"
set xlabel "x (lnP, lnQ, pdf, lnpdf, hazard, a = b = 1)"
set xrange [-7:8]
set yrange [1e-3:1e5]
set key bottom center horizontal samplen 2 opaque box
plot "docs/accuracy_forms.dat" index 0 using 1:2 with lines linewidth 2 linecolor 1 title "lnP", \
     ""                        index 0 using 1:4 with lines linewidth 2 linecolor 2 title "lnQ", \
     ""                        index 0 using 1:6 with lines linewidth 2 linecolor 3 title "pdf", \
     ""                        index 0 using 1:8 with lines linewidth 2 linecolor 4 title "lnpdf", \
     ""                        index 0 using 1:10 with lines linewidth 2 linecolor 7 title "hazard", \
     NaN with lines dashtype 2 linecolor "gray40" title "bounds (dashed)", \
     ""                        index 0 using 1:3 with lines dashtype 2 linecolor 1 notitle, \
     ""                        index 0 using 1:5 with lines dashtype 2 linecolor 2 notitle, \
     ""                        index 0 using 1:7 with lines dashtype 2 linecolor 3 notitle, \
     ""                        index 0 using 1:9 with lines dashtype 2 linecolor 4 notitle, \
     ""                        index 0 using 1:11 with lines dashtype 2 linecolor 7 notitle

# The far upper tail, where Q and the density underflow and lnQ, lnpdf and
# the hazard do not; beyond x = 40 the three round to -x, -x and 1.
unset logscale y
set format y "%g"
set yrange [0:12]
set logscale x
set xlabel "x, log scale (far upper tail: lnQ down to -1000, where Q is far below the smallest subnormal)"
set xrange [8:1000]
set key top right vertical maxrows 3 opaque box
plot "docs/accuracy_forms.dat" index 1 using 1:2 with lines linewidth 2 linecolor 2 title "lnQ", \
     ""                        index 1 using 1:4 with lines linewidth 2 linecolor 4 title "lnpdf", \
     ""                        index 1 using 1:6 with lines linewidth 2 linecolor 7 title "hazard", \
     ""                        index 1 using 1:3 with lines dashtype 2 linecolor 2 title "bound for lnQ", \
     ""                        index 1 using 1:5 with lines dashtype 2 linecolor 4 title "bound for lnpdf", \
     ""                        index 1 using 1:7 with lines dashtype 2 linecolor 7 title "bound for hazard"

# lnPinv and lnQinv against the log-probability, in the quantiles' unit.
# lnPinv's bound is 6.5 where -1 / lp overflows (the split logarithm);
# lnQinv's stays 6 for a = b = 1.
set ylabel "error in units of 2^-53 (|x| + 1/|a|)"
set xlabel "log10(-lp), lp = ln P for lnPinv, ln Q for lnQinv (lp from -1000 to -1e-323)"
unset logscale x
set xrange [-323:3]
set yrange [0:10]
set samples 1000
lp_split = log10(1 / 1.7976931348623157e308)
plot "docs/accuracy_forms.dat" index 2 using 1:2 with linespoints linewidth 2 linecolor 1 title "lnPinv", \
     ""                        index 2 using 1:4 with linespoints linewidth 2 linecolor 2 title "lnQinv", \
     (x < lp_split ? 6.5 : 3) with lines dashtype 2 linecolor 1 title "bound for lnPinv", \
     6 with lines dashtype 2 linecolor 2 title "bound for lnQinv"
unset multiplot
