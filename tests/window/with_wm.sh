#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command under a real window manager on the current X display (give
# it one with scripts/with-xvfb.sh), in a private D-Bus session as a desktop
# would have, and stops the window manager afterwards.
#   with_wm.sh none|openbox|openbox-nofocus|xfwm4|metacity COMMAND [ARG...]
# Each with its default settings, as installed;
# openbox-nofocus is openbox set not to focus new windows.
set -euo pipefail
wm=$1
shift
if [[ "$wm" == none ]]; then
  exec "$@"
fi
if [[ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]]; then
  exec dbus-run-session -- "$0" "$wm" "$@"
fi
work=$(mktemp -d)
wm_pid=
# shellcheck disable=SC2317 # run by the trap
cleanup() {
  if [[ -n "$wm_pid" ]]; then
    kill "$wm_pid" 2>/dev/null || true
    wait "$wm_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

case "$wm" in
  openbox) openbox --sm-disable >"$work/wm.log" 2>&1 & ;;
  openbox-nofocus)
    sed 's|<focusNew>yes</focusNew>|<focusNew>no</focusNew>|' /etc/xdg/openbox/rc.xml >"$work/rc.xml"
    grep -q '<focusNew>no</focusNew>' "$work/rc.xml"
    openbox --sm-disable --config-file "$work/rc.xml" >"$work/wm.log" 2>&1 & ;;
  xfwm4) xfwm4 --sm-client-disable >"$work/wm.log" 2>&1 & ;;
  metacity) metacity >"$work/wm.log" 2>&1 & ;;
  *) echo "with_wm.sh: unknown window manager '$wm'" >&2; exit 2 ;;
esac
wm_pid=$!

# The window manager is up once it names its check window on the root.
for ((i = 0; i < 200; i++)); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    break
  fi
  if ! kill -0 "$wm_pid" 2>/dev/null; then
    echo "with_wm.sh: $wm did not start:" >&2; cat "$work/wm.log" >&2; exit 1
  fi
  sleep 0.05
done
if ((i == 200)); then
  echo "with_wm.sh: $wm did not come up in 10 seconds:" >&2; cat "$work/wm.log" >&2; exit 1
fi

status=0
"$@" || status=$?
exit "$status"
