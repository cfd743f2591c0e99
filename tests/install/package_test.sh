#!/usr/bin/env bash
# The Debian package as `make package` makes it, checked by lintian: no
# error and no warning. Informational tags are printed, not failed on.
#
#   package_test.sh BUILD_DIR
set -uo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
if ! (cd "$build" && cpack -G DEB -B "$tmp" >"$tmp/cpack.log" 2>&1); then
    cat "$tmp/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
deb=$(ls "$tmp"/*.deb)
lintian --info --pedantic --fail-on error,warning "$deb" 2>&1 | grep -v "running with root privileges" | tee "$tmp/lintian.log"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
    echo "FAIL: lintian found errors or warnings"
    exit 1
fi
echo "lintian passed the package $(basename "$deb") with no error and no warning"
