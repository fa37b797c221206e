#!/bin/sh
# Makes the self-contained installer that updates start: a makeself archive of
# one Debian package and install.sh.
#   make_installer.sh PACKAGE.deb VERSION OUTDIR   (prints the installer's path)
set -eu
deb=$1 version=$2 out=$3
here=$(cd "$(dirname "$0")" && pwd)
command=$(dpkg-deb -f "$deb" Package)
# The launcher's id names the icon the installer's notifications show.
desktop_id=$(dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -n 's|.*/applications/\(.*\)\.desktop$|\1|p' | head -n 1)
name=Todo_Setup_$version.run
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$deb" "$work/"
sed -e "s|@TODO_COMMAND@|$command|" -e "s|@PACKAGE_FILE@|$(basename "$deb")|" \
  -e "s|@VERSION@|$version|" -e "s|@INSTALLER_FILE@|$name|" -e "s|@DESKTOP_ID@|${desktop_id:-$command}|" \
  "$here/install.sh" >"$work/install.sh"
chmod 0755 "$work/install.sh"
mkdir -p "$out"
makeself --quiet --nox11 --noprogress --sha256 "$work" "$out/$name" \
  "$command $version" ./install.sh >&2
echo "$out/$name"
