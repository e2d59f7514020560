#!/usr/bin/env bash
# Runs the system on this machine: installs what is missing, builds, starts the stand-in service
# with the sample data on a free loopback port, and runs the launcher against it with a fresh
# program folder. Without a display it runs offscreen and saves a picture of each window it
# shows. Everything of the run stays in one temporary folder, printed at the end.
#
# `bash scripts/run.sh assistant` runs the assistant's own program pilo in place of the launcher:
# it fetches and installs the assistant library and starts it stand-alone.
# `bash scripts/run.sh assistant update` runs it as an older pilo: the assistant finds itself
# outdated, fetches the service's signed setup program, checks its signature and starts it (the
# setup program records in the program folder that it ran).
# `bash scripts/run.sh assistant secondline` runs it and, after the login, opens the second client
# line through the assistant's loader (library fetched, checked, installed; its main window shown).
set -euo pipefail
cd "$(dirname "$0")/.."

mode="${1:-client}"
road="${2:-}"
case "$mode" in
  client|assistant) ;;
  *) echo "usage: $0 [assistant [update|secondline]]" >&2; exit 2 ;;
esac
case "$road" in
  ""|update|secondline) ;;
  *) echo "usage: $0 [assistant [update|secondline]]" >&2; exit 2 ;;
esac

# With a display the member uses the windows by hand: say first whom to log in as and how the
# run ends, before the build's long output.
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  if [ "$mode" = assistant ]; then
    echo "Log in as the sample member zhangwei@example.com, password zw2024pass (see data/members/members.json)."
    echo "The run ends when you close pilo's window (or press Ctrl+C here)."
  else
    echo "Log in as the sample member zhangwei, password zw2024pass (see data/members/members.json)."
    echo "The run ends when you close the client's main window (its close button at the top right,"
    echo "then \"Yes\" if asked), or press Ctrl+C here."
  fi
fi

bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug

bin=build/debug/bin
run=$(mktemp -d "${TMPDIR:-/tmp}/qem-run.XXXXXX")

# The served components: what the build wraps, the main client included.
served="$run/served"
mkdir -p "$served"
cp build/debug/served/*.jpg build/debug/served/manifest.tsv build/debug/served/pilo_setup.exe "$served/"

"$bin/qem-service" --data data --served "$served" --port 0 --chat-port 0 >"$run/service.log" 2>&1 &
service=$!
trap 'kill "$service" 2>/dev/null || true; wait "$service" 2>/dev/null || true' EXIT
port=""
for _ in $(seq 1 100); do
  port=$(sed -n 's/^qem-service listening on http:\/\/127\.0\.0\.1:\([0-9]*\)$/\1/p' "$run/service.log")
  [ -n "$port" ] && break
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "The service did not start:" >&2
  cat "$run/service.log" >&2
  exit 1
fi
chatport=$(sed -n 's/^qem-service chat server on port \([0-9]*\)$/\1/p' "$run/service.log")
echo "Service: http://127.0.0.1:$port (data/, served components in $served), chat port $chatport"

# The launcher's settings: its base addresses on this service (the first one answers badly, see
# data/launcher.ini), and a fresh program folder.
mkdir -p "$run/config/qem" "$run/program"
{
  echo "[General]"
  echo "ProgramFolder=$run/program"
  echo "[Launcher]"
  echo "BaseAddress1=http://127.0.0.1:$port/b1/"
  for i in 2 3 4 5 6 7; do echo "BaseAddress$i=http://localhost:$port/b$i/"; done
  for i in 8 9; do echo "BaseAddress$i=http://127.0.0.1:$port/b$i/"; done
  echo "MainHost=127.0.0.1:$port"
  echo "AssistantHost=127.0.0.1:$port"
  echo "UninstallSite=http://127.0.0.1:$port"
  echo "[Assistant]"
  echo "ChatPort=$chatport"
  if [ "$road" = update ]; then
    # The caller value of an older pilo: the assistant asks to update itself.
    echo "[Pilo]"
    echo "CallerValue=an older caller value 001"
  fi
} >"$run/config/qem/qem.ini"
mkdir -p "$run/runtime" && chmod 700 "$run/runtime"
export XDG_CONFIG_HOME="$run/config" XDG_DATA_HOME="$run/data" XDG_RUNTIME_DIR="$run/runtime"

# With a display the member uses the windows by hand and the run ends when the client ends.
# Without one, the sample member is typed into the login window and the client's run-only
# driver (QEM_RUN_ROAD) takes it along the whole road, a picture of each window on the way,
# and ends the client.
limit=()
if [ "$mode" = assistant ]; then
  program="$bin/pilo"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=offscreen QEM_SNAPSHOT_DIR="$run/pictures"
    export QEM_RUN_LOGIN="zhangwei@example.com:zw2024pass"
    if [ "$road" = update ]; then
      # The member says OK to the update offer; the assistant ends by itself.
      export QEM_RUN_UPDATE=1
      limit=(timeout 120)
      echo "No display: pilo runs offscreen as an older release, and the sample member says OK to its update offer;"
    elif [ "$road" = secondline ]; then
      # Offscreen nobody can close it: it is asked to end after a minute, as a host closes it.
      # The member opens the second line three seconds after the login.
      export QEM_RUN_SECONDLINE=1
      limit=(timeout 60)
      echo "No display: pilo runs offscreen, the sample member zhangwei logs in, and it is asked to end"
      echo "after 60 seconds;"
    else
      # A second member (wangfang, in the chat peer program) talks with the sample member, who then
      # opens every window, menu and key of the assistant and closes it; the limit only guards
      # against a road that stops.
      export QEM_RUN_PEER="$bin/qem_chat_peer" QEM_RUN_PEER_LOGIN="wangfang@example.com:wf123456:王芳"
      limit=(timeout 400)
      echo "No display: pilo runs offscreen, the sample member zhangwei logs in, talks with wangfang (in the"
      echo "chat peer program), opens each tool, side window, menu and key, and closes the assistant;"
    fi
    echo "pictures of the windows go to $QEM_SNAPSHOT_DIR"
  fi
  export QT_LOGGING_RULES="${QT_LOGGING_RULES:-pilo.host.info=true;pilo.road.info=true}"
elif [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  export QT_QPA_PLATFORM=offscreen QEM_SNAPSHOT_DIR="$run/pictures"
  export QEM_RUN_LOGIN="zhangwei:zw2024pass" QEM_RUN_ROAD="${QEM_RUN_ROAD:-road}"
  limit=(timeout 400)
  echo "No display: the launcher runs offscreen; the sample member zhangwei takes a test;"
  echo "pictures of the windows go to $QEM_SNAPSHOT_DIR"
fi

program="${program:-$bin/qem}"

# The browser engine refuses its sandbox to the root user.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi

echo "Program: $program (program folder $run/program)"
set +e
"${limit[@]}" "$program" 2>&1 | grep -v 'does not support setting window masks'
rc=${PIPESTATUS[0]}
set -e

echo
echo "$(basename "$program") ended with exit code $rc."
echo "Program folder $run/program:"
ls -l "$run/program"
if [ -f "$run/program/setup-trace" ]; then
  echo "The setup program ran:"
  sed 's/^/  /' "$run/program/setup-trace"
fi
echo "Requests the service answered (full log in $run/service.log):"
grep -E '^[0-9]+ ' "$run/service.log" | sed 's/^/  /'
if [ -n "${QEM_SNAPSHOT_DIR:-}" ]; then
  echo "Pictures of the windows shown:"
  ls -1 "$QEM_SNAPSHOT_DIR" 2>/dev/null | sed "s|^|  $QEM_SNAPSHOT_DIR/|"
fi
exit "$rc"
