#!/bin/sh
# Installs the page tests' dependencies from the lock file into node_modules
# beside it, again only when the lock file changed. No browser is ever
# downloaded: the tests drive Debian's Chromium.
set -e
dir=$(cd "$(dirname "$0")" && pwd)
stamp=$(sha256sum "$dir/package-lock.json" | cut -d' ' -f1)
if [ -d "$dir/node_modules" ] && [ "$(cat "$dir/node_modules/.lock-sha256" 2>/dev/null)" = "$stamp" ]; then
  exit 0
fi
cd "$dir"
PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund
echo "$stamp" >node_modules/.lock-sha256
