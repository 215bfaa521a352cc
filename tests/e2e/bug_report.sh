#!/usr/bin/env bash
# A bug report, end to end: Help > Bug Report (on a file's tab) runs pelk for the system
# report, an address and a message typed into the form, Send; a report server
# on loopback receives the report's packets and the final one with both texts.
# Usage: bug_report.sh KIV.EXE   (needs DISPLAY, a Wine prefix, xdotool and python3)
set -euo pipefail
kiv=$1
name=bug_report
. "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; rm -rf "$work"' EXIT

# The server: every GET answered 200 and its target written to a log.
python3 - "$work/requests.log" "$work/port" <<'PY' &
import http.server, sys
log, port_file = sys.argv[1], sys.argv[2]
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(log, 'a') as out:
            out.write(self.path + '\n')
        self.send_response(200)
        self.send_header('Content-Length', '2')
        self.end_headers()
        self.wfile.write(b'OK')
    def log_message(self, *args):
        pass
httpd = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
open(port_file, 'w').write(str(httpd.server_address[1]))
httpd.serve_forever()
PY
server=$!
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || fail "the report server did not start"

# Where the form's boxes and Send are in the window of a fresh profile.
mail="${E2E_MAIL:-217 193}"
message="${E2E_MESSAGE:-217 263}"
send="${E2E_SEND:-885 770}"

# The report acts on the current tab, like the tools: a file is open.
printf 'some bytes' > "$work/notes.bin"
fresh_profile skip_tip
KIV_REPORT_SERVER="127.0.0.1:$(cat "$work/port")" start_kiv "$work/notes.bin"
xdotool windowfocus "$win" 2>/dev/null || true
xdotool key alt+h b
wait_window '^PELK:' >/dev/null || fail "Help > Bug Report opened no form"
sleep 3  # pelk's report comes in
# shellcheck disable=SC2086
xdotool mousemove --window "$win" $mail click 1
sleep 0.2
xdotool key ctrl+a  # the boxes offer sample texts: replaced
xdotool type --delay 10 'tester@example.com'
# shellcheck disable=SC2086
xdotool mousemove --window "$win" $message click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 10 'The hex view is fine; a report from the journey.'
shot form
# shellcheck disable=SC2086
xdotool mousemove --window "$win" $send click 1
for _ in $(seq 150); do
  grep -q 'tester' "$work/requests.log" 2>/dev/null && break
  sleep 0.2
done
shot sent
grep -q 'tester' "$work/requests.log" 2>/dev/null || fail "the server got no final packet ($(wc -l < "$work/requests.log" 2>/dev/null || echo 0) requests)"
final=$(grep 'tester' "$work/requests.log" | tail -1)
case "$final" in
  /cgi-bin/reports.svr*) ;;
  *) fail "the final packet went to $final" ;;
esac
echo "$final" | grep -Eq '[=&]tester(@|%40)example\.com(&|$)' || fail "the final packet lacks the address as typed: $final"
echo "$final" | grep -q 'journey' || fail "the final packet lacks the message: $final"
[ "$(grep -c '^/cgi-bin/reports.svr' "$work/requests.log")" -ge 2 ] || fail "the report itself was not sent"
quit_program
echo "e2e bug_report: the report and the final packet reached the server"
