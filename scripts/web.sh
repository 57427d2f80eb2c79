#!/usr/bin/env bash
# Installs what the page needs if anything is missing, builds the browser edition into dist/web/
# and serves that folder on 127.0.0.1 (port 8000, or WEB_PORT) until Ctrl-C.
#   scripts/web.sh            build and serve
#   scripts/web.sh --build    build only
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --with-web

# Debian's emscripten finds its JavaScript helpers there, whichever node runs it.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)"
cmake --build build-web -j "$(nproc)" --target segregation_page

rm -rf dist/web
mkdir -p dist/web
cp -R build-web/page/. dist/web/
echo "The page is in dist/web/ ($(cat dist/web/* | wc -c) bytes): publish that folder as it is."

if [[ "${1:-}" == "--build" ]]; then
  exit 0
fi
port="${WEB_PORT:-8000}"
echo "Open http://127.0.0.1:${port}/ in a browser (Ctrl-C stops the server)."
exec python3 -m http.server --bind 127.0.0.1 --directory dist/web "$port"
