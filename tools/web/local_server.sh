# Sourced by the browser scripts: serves a folder over HTTP on 127.0.0.1 as tools/web/serve.sh
# does (tools/web/server.py: precompressed files, cache headers), on a port of the system's
# choosing (read back from the server's first line), until the calling script exits.
#   source tools/web/local_server.sh
#   serve_folder DIR LOG      # sets $port and $server_pid; the server's output goes to LOG

serve_folder() {
  local dir="$1" log="$2"
  /usr/bin/python3 -u "$(dirname "${BASH_SOURCE[0]}")/server.py" "$dir" 0 >"$log" 2>&1 &
  local server=$!
  server_pid=$server
  # shellcheck disable=SC2064 # the pid is meant to be fixed now
  trap "kill $server 2>/dev/null || true" EXIT
  port=""
  for _ in $(seq 50); do
    port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$log" | head -n1)"
    [[ -n $port ]] && return 0
    sleep 0.1
  done
  cat "$log" >&2
  echo "the file server for $dir did not start" >&2
  return 1
}
