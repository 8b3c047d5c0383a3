#!/usr/bin/env bash
# Installs what is missing and builds the client.
set -euo pipefail
top=$(cd "$(dirname "$0")" && pwd)
cd "$top"
bash scripts/install-deps.sh
bash scripts/build.sh
if [ -x build/app/kez-erp ]; then
  exec build/app/kez-erp "$@"
fi
echo "The client program is not part of the build yet; the libraries and tests are built in build/."
