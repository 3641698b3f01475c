#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the R package's tarball from this folder, as a user would get it
# (with its vignette built), and runs R CMD check --as-cran on it in WORKDIR; fails unless the check
# ends with "Status: OK" and the package's tests ran and passed.  The
# variables below switch off the parts of the check that need the network
# (CRAN's package index, the incoming checks, the clock check against a time
# server); --no-manual skips the PDF manual, which needs a TeX installation.
# --as-cran warns where qpdf, which compacts the PDF files of inst/doc, is
# missing, even with no PDF there: the vignette is HTML, so without qpdf
# R_QPDF names a stand-in that is never run, and the script stops if a PDF
# ever appears in inst/doc (whose size check would then need the real one).
# The suggested packages (tinytest for the tests, evd for the comparisons,
# knitr for the vignette)
# are required, as R CMD check requires them by default: without them the
# tests would skip themselves and the check would still end with OK.
#   usage: r/check.sh WORKDIR
set -eu
src=$(cd "$(dirname "$0")" && pwd)
work=$1
rm -rf "${work}"
mkdir -p "${work}"
cd "${work}"
# The vignette is built by knitr (r-cran-knitr), from HTML with R chunks.
R CMD build --no-manual "${src}" > build.log 2>&1 || { cat build.log; exit 1; }
tarball=$(ls kvt_*.tar.gz)
if ! command -v "${R_QPDF:-qpdf}" > /dev/null 2>&1; then
  if tar tzf "${tarball}" | grep -q '^kvt/inst/doc/.*\.pdf$'; then
    echo "check.sh: inst/doc has a PDF file, whose size check needs qpdf"
    exit 1
  fi
  R_QPDF=true
  export R_QPDF
fi
_R_CHECK_CRAN_INCOMING_REMOTE_=false _R_CHECK_CRAN_INCOMING_=false \
  _R_CHECK_SYSTEM_CLOCK_=false _R_CHECK_FORCE_SUGGESTS_=true \
  R CMD check --as-cran --no-manual "${tarball}" > check.log 2>&1 || true
cat check.log
rout=kvt.Rcheck/tests/tinytest.Rout
if ! grep -qx 'Status: OK' check.log || ! grep -q '^All ok, [1-9][0-9]* results' "${rout}"; then
  [ -f "${rout}" ] && ! grep -q '^All ok' "${rout}" && echo "check.sh: the package's tests did not run (is r-cran-tinytest installed?)"
  for f in kvt.Rcheck/00install.out kvt.Rcheck/tests/*.Rout.fail; do
    [ -f "${f}" ] && { echo "== ${f}"; tail -n 40 "${f}"; }
  done
  exit 1
fi
