#!/bin/sh
# Signs an installer with minisign in the form the program checks before it
# starts one: the trusted comment is "version=<version> file=<file name>".
#   sign_installer.sh [--key SECRET_KEY] FILE VERSION
# The secret key comes from the caller (--key, else TODO_SIGNING_KEY), never
# from the tree; minisign asks for its password when it has one.
set -eu
key=${TODO_SIGNING_KEY:-}
if [ "${1:-}" = --key ]; then key=$2; shift 2; fi
if [ $# -ne 2 ] || [ -z "$key" ]; then
  echo "usage: sign_installer.sh [--key SECRET_KEY] FILE VERSION (or TODO_SIGNING_KEY=...)" >&2
  exit 2
fi
file=$1 version=$2
minisign -S -s "$key" -m "$file" -x "$file.minisig" -t "version=$version file=$(basename "$file")"
