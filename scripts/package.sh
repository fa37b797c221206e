#!/usr/bin/env bash
# Builds the Debian package, the self-contained installer that updates start,
# and the signatures of both, into one folder.
#   ./scripts/package.sh [--key SECRET_KEY] [OUTDIR]     (OUTDIR: dist/ by default;
#   JOBS: parallel build jobs, all processors by default)
# The minisign secret key comes from the caller (--key, else TODO_SIGNING_KEY).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

key=${TODO_SIGNING_KEY:-}
if [ "${1:-}" = --key ]; then key=$2; shift 2; fi
out=${1:-$ROOT/dist}
if [ -z "$key" ]; then
  echo "package.sh: no signing key; pass --key SECRET_KEY or set TODO_SIGNING_KEY" >&2
  exit 2
fi

install_packages
# A build of the program alone (no tests), apart from the development build.
dir=$ROOT/build-package
# The build just made is what CPack installs: it need not build it again.
# Debian's hardening flags, as a Debian build of the package would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$ROOT" -B "$dir" -G "Unix Makefiles" -DCMAKE_BUILD_TYPE=Release -DTODO_BUILD_TESTS=OFF \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)"
cmake --build "$dir" -j"${JOBS:-$(nproc)}"
rm -rf "$dir/cpack"
(cd "$dir" && cpack -G DEB -B "$dir/cpack")
deb=$(ls "$dir"/cpack/*.deb)
version=$(dpkg-deb -f "$deb" Version)

mkdir -p "$out"
cp "$deb" "$out/"
deb=$out/$(basename "$deb")
run=$("$ROOT/packaging/installer/make_installer.sh" "$deb" "$version" "$out")
"$ROOT/scripts/sign_installer.sh" --key "$key" "$deb" "$version"
"$ROOT/scripts/sign_installer.sh" --key "$key" "$run" "$version"

echo "lintian:"
lintian --info --display-info "$deb" || true
echo "Made in $out:"
ls -l "$out"
