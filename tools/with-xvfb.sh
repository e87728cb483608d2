#!/usr/bin/env bash
# Runs a command with a private Xvfb display and a private XDG_RUNTIME_DIR, then stops Xvfb.
# An existing DISPLAY is ignored so that tests never open windows on a real desktop.
# -noreset: without it the server resets whenever its last client disconnects, and a test that
# connects during that reset (parallel tests come and go all the time) fails to open the display.
set -u
runtime=$(mktemp -d)
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$runtime/display" 2>"$runtime/xvfb.log" &
xvfb=$!
for _ in $(seq 100); do [ -s "$runtime/display" ] && break; sleep 0.05; done
if [ ! -s "$runtime/display" ]; then
  echo "with-xvfb: Xvfb did not start:" >&2; cat "$runtime/xvfb.log" >&2
  kill $xvfb 2>/dev/null; exit 1
fi
export DISPLAY=":$(cat "$runtime/display")"
export QT_QPA_PLATFORM=xcb
"$@"
status=$?
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
rm -rf "$runtime"
exit $status
