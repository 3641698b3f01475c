# SPDX-License-Identifier: MIT
"""Dist script: puts the library's sources into the sdist.

In a checkout subprojects/kvt is a link to the top of the source tree; the
sdist gets, in its place, the tree's committed files without python/, so
that it builds on its own.
"""
import io
import os
import pathlib
import subprocess
import tarfile

source = pathlib.Path(os.environ["MESON_SOURCE_ROOT"])
dist = pathlib.Path(os.environ["MESON_DIST_ROOT"])
top = subprocess.run(["git", "rev-parse", "--show-toplevel"], cwd=source, check=True,
                     capture_output=True, text=True).stdout.strip()
package_dir = source.resolve().relative_to(pathlib.Path(top).resolve()).as_posix()

target = dist / "subprojects" / "kvt"
if target.is_symlink() or target.exists():
    target.unlink()
target.mkdir(parents=True)
archive = subprocess.run(["git", "archive", "--format=tar", "HEAD", "--", ".",
                          f":(exclude){package_dir}"],
                         cwd=top, check=True, capture_output=True).stdout
with tarfile.open(fileobj=io.BytesIO(archive)) as tar:
    tar.extractall(target)
