/* SPDX-License-Identifier: MIT */
/*
 * kvt_version.h - the version of the kvt headers, for checks at compile
 * time.  Every kvt header includes it.
 *
 *   KVT_VERSION_MAJOR  the major version; a program built against major
 *                      version N runs against every later N.x library
 *   KVT_VERSION_MINOR  the minor version: a release that adds functions
 *                      raises it (1.1 added kvt_cdf_gumbel1_P and _Q)
 *   KVT_VERSION_PATCH  the patch level: fixes that change no interface
 *   KVT_VERSION        the three as one number, major * 10000 + minor * 100
 *                      + patch, for a single comparison:
 *
 *     #if KVT_VERSION >= 10100
 *     ... kvt_cdf_gumbel1_P and kvt_cdf_gumbel1_Q are declared ...
 *     #endif
 *
 *   KVT_VERSION_STRING "major.minor.patch"
 *
 * These say which headers a program was compiled with.  They follow the
 * project's version (a test compares them with it) and are plain C99 and
 * C++11.
 */
#ifndef KVT_VERSION_H
#define KVT_VERSION_H

#define KVT_VERSION_MAJOR 1
#define KVT_VERSION_MINOR 4
#define KVT_VERSION_PATCH 0
#define KVT_VERSION (KVT_VERSION_MAJOR * 10000 + KVT_VERSION_MINOR * 100 + KVT_VERSION_PATCH)
#define KVT_VERSION_STRING "1.4.0"

#endif /* KVT_VERSION_H */
