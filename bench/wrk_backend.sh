#!/usr/bin/env bash
# The stand-in back end under wrk: `catmerge backend` (the shipped settings,
# in-memory storage) answers signed balance queries from 64 kept-alive
# connections for 10 s, then 4. Prints wrk's summary with its latency
# percentiles. wrk is a Debian package (installed here when missing, as root or
# with sudo); it is a benchmark tool, not a dependency of the build or of CI.
# Usage: bench/wrk_backend.sh [CATMERGE] [SECONDS]   (default: build/release/src/catmerge, 10)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../build/release/src/catmerge}
seconds=${2:-10}
if ! command -v wrk >/dev/null; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get install -y wrk >/dev/null
fi
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
mkfifo "$work/in"
"$bin" backend <"$work/in" >"$work/out" 2>"$work/err" &
server=$!
exec 3>"$work/in"
for _ in $(seq 1 100); do
  [ -s "$work/out" ] && break
  sleep 0.1
done
url=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["baseUrl"])' "$work/out")

# A signed header for one device: the shipped settings' key, time stamps not checked.
key=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["auth"]["signingKey"])' \
  "$here/../resources/backend/config.json")
header=$(python3 - "$key" <<'PY'
import hashlib, json, sys
prd, device, ts = "40726", "wrk-device-1", "1700000000"
text = f"prdId={prd}&deviceId={device}&timestamp={ts}&key={sys.argv[1]}"
# The back end signs the text with every byte but letters, digits and " ()*-._~" percent-escaped.
keep = set("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ()*-._~")
escaped = "".join(c if c in keep else "%%%02X" % b for c, b in zip(text, text.encode()))
sig = hashlib.md5(escaped.encode()).hexdigest()
print(json.dumps({"prdId": prd, "deviceId": device, "timestamp": ts, "signature": sig}))
PY
)
login=$(curl -s -X POST -H "Authorization: $header" -H 'Content-Type: application/json' -d '{"data":{}}' \
  "$url/overseas_account_service/api/account/login")
echo "$login" | grep -q '"code":0' || { echo "login failed: $login" >&2; exit 1; }

cat >"$work/query.lua" <<LUA
wrk.method = "POST"
wrk.body = '{"data":{"sysCode":"gold"}}'
wrk.headers["Content-Type"] = "application/json"
wrk.headers["Authorization"] = [[$header]]
local failed = 0
response = function(status, headers, body)
  if status ~= 200 or not body:find('"code":0', 1, true) then failed = failed + 1 end
end
done = function(summary, latency, requests)
  io.write(string.format("bad replies: %d\n", failed))
end
LUA
for connections in 64 4; do
  echo "== $connections connections, $seconds s"
  wrk -t 4 -c "$connections" -d "${seconds}s" --latency -s "$work/query.lua" \
    "$url/overseas_coin_service/api/user/coin/getUserCoinInfo"
done
