# SPDX-License-Identifier: MIT
# Plots the accuracy data written by `accuracy_report --plot docs/accuracy.dat
# --plot-cdf docs/accuracy_cdf.dat`.
# Run from the repository root:  gnuplot docs/plot_accuracy.gp
set terminal svg size 900,1480 dynamic noenhanced font "sans,12" background "white"
set output "docs/accuracy.svg"
set datafile commentschars "#"
set multiplot layout 4,1 title "kvt type-1 Gumbel quantiles and distribution functions, a = b = 1: largest error per bin, against MPFR"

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
unset multiplot
