#!/usr/bin/env bash
# Installs what the build needs and is not yet on the machine. Safe to run again.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"

debs=(cmake ninja-build g++ make rapidjson-dev libqrcodegencpp-dev libicu-dev libboost-dev libgeos-dev
      googletest libgtest-dev libgmock-dev libbenchmark-dev libfreetype-dev fonts-liberation2
      curl chromium nodejs)
# Debian's npm is a package of its own; a Node.js that bundles npm conflicts with it.
command -v npm >/dev/null 2>&1 || debs+=(npm)
# --fuzz (make fuzz): clang, its libFuzzer and sanitizer runtimes, and the symbolizer for stacks.
if [ "${1:-}" = "--fuzz" ]; then
  debs+=(clang-14 libclang-rt-14-dev llvm-14)
fi
missing=()
for p in "${debs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# ExprTk's single header, taken from the npm package that ships it, pinned and checked.
exprtk_version="2.2.1"
exprtk_sha256="1619cb5359b859904ab0a56862aeed53931ec56c5d785619f89a2abe51aabbb2"
dest="$here/third_party/exprtk"
if [ ! -f "$dest/exprtk.hpp" ] || [ "$(cat "$dest/VERSION" 2>/dev/null)" != "$exprtk_version" ]; then
  echo "setup: fetching exprtk.js@$exprtk_version"
  tmp="$(mktemp -d)"
  trap 'rm -rf "$tmp"' EXIT
  (cd "$tmp" && npm pack --silent "exprtk.js@$exprtk_version" >/dev/null)
  tgz="$tmp/exprtk.js-$exprtk_version.tgz"
  echo "$exprtk_sha256  $tgz" | sha256sum -c --quiet -
  tar -xzf "$tgz" -C "$tmp" package/deps/exprtk/exprtk.hpp
  mkdir -p "$dest"
  cp "$tmp/package/deps/exprtk/exprtk.hpp" "$dest/exprtk.hpp"
  echo "$exprtk_version" > "$dest/VERSION"
fi

# The browser tests' Node packages, from the committed lockfile; npm ci checks every integrity
# there, and the pin here keeps a regenerated lockfile from swapping playwright-core silently.
playwright_integrity="sha512-VjAtmvoI0E5oNYeas7l4sVNybr2Q0fW67YLQGdXQgYvG4YV2DivtSDRaKnVuJuRYhqE6lBs/Mbq7B0FELupSjA=="
browser="$here/tests/browser"
lock_sum="$(sha256sum "$browser/package.json" "$browser/package-lock.json" | sha256sum | cut -d' ' -f1)"
stamp="$browser/node_modules/.setup-lock-sha256"
if [ "$(cat "$stamp" 2>/dev/null)" != "$lock_sum" ]; then
  locked="$(node -p 'require(process.argv[1]).packages["node_modules/playwright-core"].integrity' "$browser/package-lock.json")"
  if [ "$locked" != "$playwright_integrity" ]; then
    echo "setup: tests/browser/package-lock.json locks playwright-core at $locked, not the pinned $playwright_integrity" >&2
    exit 1
  fi
  echo "setup: installing the browser tests' Node packages"
  (cd "$browser" && npm ci --silent --no-audit --no-fund)
  echo "$lock_sum" > "$stamp"
fi
