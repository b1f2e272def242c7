#!/usr/bin/env bash
# The sound as Windows plays it, heard from outside: a private PulseAudio server with two null
# sinks, "Speakers" (the default) and "DualSense Wireless Controller", their monitors recorded by
# parec while the audio probe (built like Kerbwick.exe) plays the host's voices, and Kerbwick.log.
#   sound_heard_test.sh PROBE.exe SCENARIO
#     speaker    a USB DualSense: dialogue on its sink in both channels, effects and music on the
#                speakers; unplugged, the dialogue comes back to the speakers; the resend counter
#                rises at each change; --speech-dump writes what the DualSense's sink played
#     all        controller_speaker_audio = all: the whole mix mono on the DualSense's sink
#     no-server  no PulseAudio: one warning, and a voice that does not loop still ends
#     dualsense-default
#                Windows' default device is the DualSense: the sound stays on another device, with
#                its note
#     lost       the playing device goes (Windows' default moved to "Headphones" first): within a
#                second the sound goes on there, with one more log line
#     vanished   the playing device goes and stays Windows' default: it is opened again, fails, and
#                the game goes on silently with one warning
#     all-later  the same with the DualSense coming after the start: the next choice moves the sound
#     title-tones, title-sum, title-dialogue-stop, title-pause, title-adpcm, title-24k
#                the test title (in Kerbwick.exe, beside the probe) plays a sound plan through the
#                game's DirectSound rows (sound_title.py makes the plan and checks the capture)
# Windows' default device is a registry value of Wine's: the scenarios that set it have a prefix of
# their own (hard links of the shared one) and its own wineserver.
# Every step is bounded; the server, the recorders and the probe are this test's own and go with it.
set -u
PROBE="$1"
SCENARIO="$2"
ENDPOINTS="$(dirname "$PROBE")/audio_endpoints.exe"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$HERE/../../../scripts/wine-env.sh"
source "$HERE/../../support/x11_helpers.sh"

FAILURES=0
PIDS=()
PRIVATE_PREFIX=""
mkdir -p /tmp/kerbwick-tests
SCRATCH="$(mktemp -d /tmp/kerbwick-tests/sound-$SCENARIO-XXXXXX)"

note() { echo "sound test: $*"; }

cleanup() {
  local status=$? pid
  for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
  if [ -n "$PRIVATE_PREFIX" ]; then
    WINEPREFIX="$PRIVATE_PREFIX" timeout 20 wineserver -k >/dev/null 2>&1
    rm -rf "$PRIVATE_PREFIX"
  fi
  drop_folder "$status" "$SCRATCH" "test's folder"
}
trap cleanup EXIT

# The server's own HOME and runtime folder, so that it finds no other configuration. What runs in
# the background is started as one plain command, so that $! is the process that goes at the end
# (timeout, which passes the signal on).
PULSE_ENV=(env HOME="$SCRATCH/home" XDG_RUNTIME_DIR="$SCRATCH/run" XDG_CONFIG_HOME="$SCRATCH/home/.config"
  PULSE_SERVER="unix:$SCRATCH/pulse.sock")
pulse_env() { "${PULSE_ENV[@]}" "$@"; }

# The two sinks, and "Headphones" too when asked for.
start_pulse() {
  local HEADPHONES=""
  [ "${1:-}" = headphones ] &&
    HEADPHONES="load-module module-null-sink sink_name=headphones rate=48000 channels=2 norewinds=1 sink_properties=device.description=Headphones"
  mkdir -p "$SCRATCH/home/.config/pulse" "$SCRATCH/run"
  chmod 700 "$SCRATCH/run"
  echo "autospawn = no" >"$SCRATCH/home/.config/pulse/client.conf"
  cat >"$SCRATCH/pulse.pa" <<SCRIPT
load-module module-native-protocol-unix socket=$SCRATCH/pulse.sock auth-anonymous=1
load-module module-null-sink sink_name=speakers rate=48000 channels=2 norewinds=1 sink_properties=device.description=Speakers
$HEADPHONES
load-module module-null-sink sink_name=dualsense rate=48000 channels=2 norewinds=1 sink_properties='device.description="DualSense Wireless Controller"'
set-default-sink speakers
SCRIPT
  "${PULSE_ENV[@]}" timeout -k 5 120 pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
    -F "$SCRATCH/pulse.pa" >"$SCRATCH/pulse.log" 2>&1 </dev/null &
  PIDS+=($!)
  local i
  for i in $(seq 1 100); do
    pulse_env timeout 5 pactl info >/dev/null 2>&1 && return 0
    sleep 0.05
  done
  cat "$SCRATCH/pulse.log"
  fail "PulseAudio did not come up"
  exit 1
}

record() {
  local sink="$1"
  "${PULSE_ENV[@]}" timeout -k 5 60 parec -d "$sink.monitor" --latency-msec=20 --raw --format=s16le --rate=48000 \
    --channels=2 >"$SCRATCH/$sink.raw" 2>"$SCRATCH/parec-$sink.log" </dev/null &
  PIDS+=($!)
}

# Makes the endpoint of that name Windows' default output, as Windows' sound settings would.
set_default_output() {
  local name="$1" id
  id="$(env PULSE_SERVER="unix:$SCRATCH/pulse.sock" timeout -k 5 60 wine "$ENDPOINTS" 2>/dev/null </dev/null |
    tr -d '\r' | awk -F '\t' -v name="$name" '$2 == name { print $1 }')"
  if [ -z "$id" ]; then
    fail "no sound endpoint named '$name'"
    exit 1
  fi
  timeout -k 5 60 wine reg add 'HKCU\Software\Wine\Drivers\winepulse.drv' /v DefaultOutput /t REG_SZ /d "$id" /f \
    >/dev/null 2>&1 </dev/null || fail "could not set DefaultOutput"
}

# Waits until the log holds a line matching the pattern (grep -E), at most the given seconds.
wait_log() {
  local pattern="$1" seconds="$2" i
  for i in $(seq 1 $((seconds * 20))); do
    log | grep -qE -- "$pattern" && return 0
    sleep 0.05
  done
  return 1
}

# The log's clock, in ms, of the first line matching the pattern ("[   12.345] ...").
log_ms() {
  log | grep -E -- "$1" | head -n 1 | sed -nE 's/^\[ *([0-9]+)\.([0-9]{3})\].*/\1\2/p' | sed 's/^0*\([0-9]\)/\1/'
}

prepare_probe() {
  mkdir -p "$SCRATCH/app"
  cp "$PROBE" "$SCRATCH/app/audio_probe.exe"
  printf "%b" "$1" >"$SCRATCH/app/Kerbwick.ini"
}

# Runs the probe for the seconds given (its first word) with the settings lines and waits for it.
run_probe() {
  local settings="$1" server="$2"
  shift 2
  prepare_probe "$settings"
  env PULSE_SERVER="$server" timeout -k 5 60 wine "$SCRATCH/app/audio_probe.exe" "$@" \
    >"$SCRATCH/probe-output.txt" 2>&1 </dev/null
  local status=$?
  [ "$status" -eq 0 ] || fail "the probe ended with $status"
}

log() { cat "$SCRATCH/app/Kerbwick.log" 2>/dev/null; }
expect_count() {
  local pattern="$1" want="$2" got
  got="$(log | grep -cE -- "$pattern")"
  [ "$got" = "$want" ] || fail "$got lines match '$pattern', expected $want"
}
check() { python3 "$HERE/sound_check.py" "$@" || fail "the capture does not sound as it should: $*"; }

# The three tones at a quarter of full scale; the speaker plays dialogue at controller_speaker_volume.
QUARTER=8192
SPEAKER=12288

kw_make_prefix
case "$SCENARIO" in
  speaker)
    start_pulse
    record speakers
    record dualsense
    sleep 0.3
    run_probe "controller_speaker = 1\r\ncontroller_speaker_audio = voices\r\n" "unix:$SCRATCH/pulse.sock" \
      7 usb unplug-at 4500 speech-dump speech.wav
    sleep 0.2
    # Under Wine a device opened while another thread opens one at the same moment may keep its first
    # buffers: that device is then given up after 0.5 s and opened again (the speaker's after one more
    # second), as after any stall. Each start and each stop of the speaker is one routing change, and
    # each counts the resend counter up once.
    # (At such a moment Wine may also answer one device's name as empty.)
    expect_count "INFO audio: playing through DualSense" 0
    [ "$(log | grep -cE "INFO audio: playing through ")" -ge 1 ] || fail "the sound did not start"
    routing="$(log | grep -cE "INFO controller speaker: (character voices now play from the DualSense \(DualSense Wireless Controller\)|stopped; character voices play from the PC again)$")"
    changes="$(log | grep -cE "INFO probe: output changes [0-9]+$")"
    [ "$routing" -ge 2 ] || fail "$routing routing lines, expected a start and a stop at least"
    [ "$changes" = "$routing" ] || fail "the resend counter changed $changes times for $routing routing changes"
    expect_count "INFO probe: output changes $routing$" 1
    log | grep -E "INFO (probe: unplugged|controller speaker: )" | tail -n 2 | tr '\n' '|' |
      grep -qE "probe: unplugged\|.*controller speaker: stopped; character voices play from the PC again\|$" ||
      fail "the speaker did not stop when the DualSense went"
    # While the DualSense is there (the speaker's stream starts a little after the PC's, or a second
    # and a half later after such a stall).
    check "$SCRATCH/speakers.raw" 2.5 4.0 --tone 440:$QUARTER:$QUARTER --tone 700:$QUARTER:$QUARTER --tone 1000:0:0
    check "$SCRATCH/dualsense.raw" 2.5 4.0 --from-sound "$SCRATCH/speakers.raw" \
      --tone 1000:$SPEAKER:$SPEAKER --tone 440:0:0 --tone 700:0:0 --mono
    # Unplugged: every voice on the speakers again.
    check "$SCRATCH/speakers.raw" 5.5 6.5 --tone 440:$QUARTER:$QUARTER --tone 700:$QUARTER:$QUARTER \
      --tone 1000:$QUARTER:$QUARTER
    python3 "$HERE/speech_dump_check.py" "$SCRATCH/app/speech.wav" "$SCRATCH/dualsense.raw" "$SCRATCH" \
      --tone 1000:$SPEAKER:$SPEAKER --tone 440:0:0 --tone 700:0:0 || fail "the speech dump is not the speaker's sound"
    ;;
  all)
    start_pulse
    record speakers
    record dualsense
    sleep 0.3
    run_probe "controller_speaker = 1\r\ncontroller_speaker_audio = all\r\n" "unix:$SCRATCH/pulse.sock" 4 usb \
      left-effect
    sleep 0.2
    expect_count "INFO audio: playing through DualSense Wireless Controller \(48 kHz stereo\), all of the game's sound on the controller$" 1
    expect_count "INFO audio: playing through " 1
    expect_count "controller speaker:" 0
    expect_count "INFO probe: output changes 1$" 1
    # The effect plays on the left only: folded, half of it in both channels.
    check "$SCRATCH/dualsense.raw" 1.0 3.0 --tone 440:$((QUARTER / 2)):$((QUARTER / 2)) \
      --tone 700:$QUARTER:$QUARTER --tone 1000:$QUARTER:$QUARTER --mono
    check "$SCRATCH/speakers.raw" 1.0 3.0 --from-sound "$SCRATCH/dualsense.raw" --silent
    ;;
  no-server)
    # Nothing answers on this socket: no device at all.
    run_probe "" "unix:$SCRATCH/nothing-here.sock" 10 once
    expect_count "WARN audio: no sound device \(waveOutOpen error [0-9]+\); the game runs silently$" 1
    expect_count "audio: playing through" 0
    ended="$(log | sed -nE 's/.*INFO probe: the voice ended after ([0-9]+) ms$/\1/p')"
    if [ -z "$ended" ]; then
      fail "the voice did not end"
    elif [ "$ended" -lt 900 ] || [ "$ended" -gt 3000 ]; then
      fail "the one-second voice ended after $ended ms, not about a second"
    fi
    ;;
  dualsense-default)
    use_private_prefix prefix-sound
    start_pulse
    set_default_output "DualSense Wireless Controller"
    record speakers
    record dualsense
    sleep 0.3
    run_probe "" "unix:$SCRATCH/pulse.sock" 4
    sleep 0.2
    expect_count "INFO audio: playing through Speakers \(48 kHz stereo\) \(Windows has the DualSense as its default; music and effects stay off the controller\)$" 1
    expect_count "INFO audio: playing through " 1
    check "$SCRATCH/speakers.raw" 1.0 3.0 --tone 440:$QUARTER:$QUARTER --tone 700:$QUARTER:$QUARTER \
      --tone 1000:$QUARTER:$QUARTER
    check "$SCRATCH/dualsense.raw" 1.0 3.0 --from-sound "$SCRATCH/speakers.raw" --silent
    ;;
  lost)
    use_private_prefix prefix-sound
    start_pulse headphones
    set_default_output Speakers
    record speakers
    record headphones
    sleep 0.3
    prepare_probe ""
    env PULSE_SERVER="unix:$SCRATCH/pulse.sock" timeout -k 5 60 wine "$SCRATCH/app/audio_probe.exe" 7 marker \
      >"$SCRATCH/probe-output.txt" 2>&1 </dev/null &
    probe=$!
    PIDS+=($probe)
    wait_log "INFO audio: playing through Speakers \(48 kHz stereo\)$" 20 || fail "the sound did not start on Speakers"
    sleep 1.5
    set_default_output Headphones
    module="$(pulse_env timeout 5 pactl list short modules | awk '/sink_name=speakers/ { print $1 }')"
    pulse_env timeout 5 pactl unload-module "$module" || fail "could not unload the speakers' sink"
    touch "$SCRATCH/app/marker"
    wait "$probe" || fail "the probe ended with $?"
    expect_count "INFO audio: playing through " 2
    expect_count "INFO audio: playing through Headphones \(48 kHz stereo\)$" 1
    lost="$(log_ms "INFO probe: marker$")"
    again="$(log_ms "INFO audio: playing through Headphones")"
    if [ -z "$lost" ] || [ -z "$again" ]; then
      fail "no marker or no second device in the log"
    elif [ $((again - lost)) -gt 1000 ]; then
      fail "the sound came back $((again - lost)) ms after the device went, not within a second"
    else
      note "the sound came back $((again - lost)) ms after the device went"
    fi
    # The tone goes on where the sound went.
    check "$SCRATCH/headphones.raw" 0.5 1.5 --tone 440:$QUARTER:$QUARTER --tone 700:$QUARTER:$QUARTER \
      --tone 1000:$QUARTER:$QUARTER
    ;;
  vanished)
    use_private_prefix prefix-sound
    start_pulse headphones
    set_default_output Speakers
    prepare_probe ""
    env PULSE_SERVER="unix:$SCRATCH/pulse.sock" timeout -k 5 60 wine "$SCRATCH/app/audio_probe.exe" 6 \
      >"$SCRATCH/probe-output.txt" 2>&1 </dev/null &
    probe=$!
    PIDS+=($probe)
    wait_log "INFO audio: playing through Speakers \(48 kHz stereo\)$" 20 || fail "the sound did not start on Speakers"
    sleep 1
    module="$(pulse_env timeout 5 pactl list short modules | awk '/sink_name=speakers/ { print $1 }')"
    pulse_env timeout 5 pactl unload-module "$module" || fail "could not unload the speakers' sink"
    wait "$probe" || fail "the probe ended with $?"
    # The stalled device counts as closed: the same choice opens it again, and that fails.
    expect_count "WARN audio: no sound device \(waveOutOpen error [0-9]+\); the game runs silently$" 1
    expect_count "INFO audio: playing through " 1
    ;;
  all-later)
    # The DualSense comes 1 s after the start: the next choice (every 2 s) moves the whole sound.
    start_pulse
    record dualsense
    run_probe "controller_speaker = 1\r\ncontroller_speaker_audio = all\r\n" "unix:$SCRATCH/pulse.sock" 6 \
      plug-at 1000
    expect_count "INFO audio: playing through " 2
    log | grep -E "INFO (audio: playing through|probe: plugged in)" | tr '\n' '|' |
      grep -qE "playing through PulseAudio \(48 kHz stereo\)\|.*probe: plugged in\|.*playing through DualSense Wireless Controller \(48 kHz stereo\), all of the game's sound on the controller\|$" ||
      fail "the whole sound did not move to the DualSense after it came"
    plugged="$(log_ms "INFO probe: plugged in$")"
    moved="$(log_ms "INFO audio: playing through DualSense")"
    [ -n "$plugged" ] && [ -n "$moved" ] && [ $((moved - plugged)) -le 2500 ] ||
      fail "the sound moved ${moved:-?} ms against the DualSense at ${plugged:-?} ms, not at the next choice"
    expect_count "INFO probe: output changes 1$" 1
    check "$SCRATCH/dualsense.raw" 1.0 2.0 --tone 440:$QUARTER:$QUARTER --tone 700:$QUARTER:$QUARTER \
      --tone 1000:$QUARTER:$QUARTER --mono
    ;;
  title-*)
    plan="${SCENARIO#title-}"
    start_pulse
    record speakers
    sleep 0.3
    mkdir -p "$SCRATCH/app"
    cp "$(dirname "$PROBE")/Kerbwick.exe" "$(dirname "$PROBE")/title/kerbwick-title-audio-plan.xbe" "$SCRATCH/app/"
    python3 "$HERE/sound_title.py" make "$plan" "$SCRATCH/app" || fail "no plan $plan"
    (cd "$SCRATCH/app" && exec env PULSE_SERVER="unix:$SCRATCH/pulse.sock" timeout -k 5 60 wine Kerbwick.exe \
      --seconds 4 kerbwick-title-audio-plan.xbe >"$SCRATCH/host-output.txt" 2>&1 </dev/null)
    status=$?
    [ "$status" -eq 0 ] || fail "the host ended with $status"
    sleep 0.2
    expect_count "INFO audio: playing through PulseAudio \(48 kHz stereo\)$" 1
    expect_count "\[game\] sound plan: done" 1
    expect_count "\\[game\\] title: [0-9]+ checks, 0 failed$" 1
    expect_count "\\[game\\] sound plan: step [0-9]+ failed" 0
    python3 "$HERE/sound_title.py" check "$plan" "$SCRATCH/speakers.raw" "$SCRATCH/app" ||
      fail "the title's $plan does not sound as it should"
    ;;
  *)
    echo "unknown scenario $SCENARIO"
    exit 2
    ;;
esac

if [ "$FAILURES" -ne 0 ]; then
  # The end of the log and what the host printed first: a long log is cut in the middle.
  echo "--- the end of Kerbwick.log"
  log | tail -n 25
  if [ -s "$SCRATCH/host-output.txt" ]; then
    echo "--- the host's output"
    tail -n 40 "$SCRATCH/host-output.txt"
  fi
  echo "--- Kerbwick.log"
  log
  echo "$FAILURES failures"
  exit 1
fi
note "$SCENARIO passed"
