#!/usr/bin/env bash
# Lighthouse's default mobile run (simulated slow 4G, a CPU four times slower) against a served
# page, RUNS times (default 3) in headless chromium: each run's scores and figures, then the
# median run's. Lighthouse is installed into build/lighthouse from tools/web/lighthouse/ (the
# npm registry, version pinned) on first use; the reports go to build/lighthouse/run-N.json.
#   tools/web/serve.sh --no-build 8080 &   tools/web/lighthouse.sh http://127.0.0.1:8080/ [RUNS]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
url="${1:?usage: tools/web/lighthouse.sh URL [RUNS]}"
runs="${2:-3}"
dir="$root/build/lighthouse"
mkdir -p "$dir"
if ! cmp -s "$root/tools/web/lighthouse/package.json" "$dir/package.json" || [[ ! -x $dir/node_modules/.bin/lighthouse ]]; then
  cp "$root/tools/web/lighthouse/package.json" "$dir/package.json"
  (cd "$dir" && npm install --no-audit --no-fund --loglevel=error >/dev/null)
fi
chrome="${CHROMIUM:-$(command -v chromium || command -v chromium-browser)}"
for i in $(seq "$runs"); do
  CHROME_PATH="$chrome" "$dir/node_modules/.bin/lighthouse" "$url" --quiet --output=json --output-path="$dir/run-$i.json" \
    --chrome-flags="--headless=new --no-sandbox --use-angle=swiftshader --enable-unsafe-swiftshader" >/dev/null 2>"$dir/run-$i.log"
done
node - "$dir" "$runs" <<'JS'
const [dir, runs] = process.argv.slice(2);
const rows = [];
for (let i = 1; i <= Number(runs); i++) {
  const r = JSON.parse(require('fs').readFileSync(`${dir}/run-${i}.json`, 'utf8'));
  const a = r.audits;
  const c = r.categories;
  rows.push({ performance: c.performance.score, accessibility: c.accessibility.score,
    best_practices: c['best-practices'].score, seo: c.seo.score,
    fcp_ms: Math.round(a['first-contentful-paint'].numericValue), lcp_ms: Math.round(a['largest-contentful-paint'].numericValue),
    tbt_ms: Math.round(a['total-blocking-time'].numericValue), tti_ms: Math.round(a.interactive.numericValue),
    speed_index_ms: Math.round(a['speed-index'].numericValue), bytes: a['total-byte-weight'].numericValue });
  console.log(JSON.stringify(rows[rows.length - 1]));
}
const median = [...rows].sort((x, y) => x.performance - y.performance)[Math.floor(rows.length / 2)];
console.log(`median: ${JSON.stringify(median)}`);
JS
