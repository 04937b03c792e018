#!/bin/bash
# The window on the desktop, with a window manager (fluxbox) under a virtual X server of
# WINDOW_TEST_SCREEN:
#   fit [OPTIONS]  the framed window fits the desktop's usable area, at the largest whole scale
#                  that does (a --scale too big is lowered, with a note on stderr);
#   shape          --aspect gives a 4:3 window at every scale, the window cannot be made smaller
#                  than one picture, and it has an icon;
#   fullscreen     F11 fills the screen with the largest whole picture, centred, and gives the
#                  window back where it was; so do Alt+Enter and a start with --fullscreen.
# Usage: window_desktop_test.sh PATH_TO_KALMIRO fit|shape|fullscreen [OPTIONS]
set -u
source "$(dirname "$0")/lib.sh"
for tool in fluxbox xprop xwininfo; do
    command -v "$tool" >/dev/null || missing_tool "$tool"
done
WINDOW_TEST_WM=1 window_test_setup "$@"
[[ -n $wm ]] || fail "the window manager did not start"

# geometry: sets x y w h (the window's inside) and the frame's left right top bottom.
geometry() {
    local info extents
    for _ in $(seq 30); do
        extents=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
        [[ -n $extents ]] && break
        sleep 0.1
    done
    IFS=, read -r left right top bottom <<<"${extents:-0,0,0,0}"
    info=$(xwininfo -id "$id")
    x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
    y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
    w=$(sed -n 's/.*Width: *//p' <<<"$info")
    h=$(sed -n 's/.*Height: *//p' <<<"$info")
}

case ${args[0]} in
fit)
    options=("${args[@]:1}")
    start "${options[@]}"
    sleep 0.5
    geometry
    read -r ax ay aw ah < <(xprop -root _NET_WORKAREA | sed -n 's/.*= //p' | tr -d ',' | cut -d' ' -f1-4)
    echo "usable ${aw}x${ah}+${ax}+${ay}; window ${w}x${h}+${x}+${y}, frame $left $right $top $bottom"
    ((x - left >= ax && y - top >= ay && x + w + right <= ax + aw && y + h + bottom <= ay + ah)) ||
        fail "the framed window does not fit the usable area"
    ((w % 320 == 0 && h == w / 320 * 200)) || fail "${w}x${h} is not a whole picture"
    scale=$((w / 320))
    ((320 * (scale + 1) + left + right > aw || 200 * (scale + 1) + top + bottom > ah)) ||
        fail "scale $scale is not the largest that fits"
    if [[ ${options[0]:-} == --scale ]] && ((options[1] > scale)); then
        grep -q "^kalmiro: --scale ${options[1]} does not fit the desktop; the window has scale $scale$" output.txt ||
            fail "no note that --scale ${options[1]} was lowered: $(cat output.txt)"
    fi
    stop
    ;;
shape)
    # 4:3 within a pixel at every scale.
    for scale in 1 2 3 4; do
        start --scale "$scale" --aspect
        geometry
        ((w == 320 * scale && (h * 4 - w * 3) ** 2 <= 16)) || fail "--scale $scale --aspect gives ${w}x${h}"
        stop
    done
    start --scale 2
    # Asked for less than one picture, the window stays one picture.
    xdotool windowsize "$id" 100 60
    sleep 0.5
    geometry
    ((w >= 320 && h >= 200)) || fail "the window was made ${w}x${h}"
    xprop -id "$id" _NET_WM_ICON | grep -q "Icon (44 x 44)" || fail "the window has no icon"
    stop
    ;;
fullscreen)
    : >empty
    "$kalmiro" --headless --script empty --screenshot title.png || fail "the headless run for the reference failed"
    read -r sw sh < <(xwininfo -root | sed -n 's/.*\(Width\|Height\): *//p' | tr '\n' ' ')
    # is_full yes|no: the window fills the screen, or is back at $window.
    is_full() {
        for _ in $(seq 50); do
            geometry
            if [[ $1 == yes ]]; then ((x == 0 && y == 0 && w == sw && h == sh)) && return 0
            else [[ "$w $h $x $y" == "$window" ]] && return 0; fi
            sleep 0.1
        done
        fail "full screen $1 expected, the window is ${w}x${h}+${x}+${y} (before: $window)"
    }
    # The largest whole picture the screen holds, centred on black.
    fills() {
        local scale=$((sw / 320 < sh / 200 ? sw / 320 : sh / 200))
        shows title.png $(((sw - 320 * scale) / 2)) $(((sh - 200 * scale) / 2)) $((320 * scale)) $((200 * scale))
    }
    start --scale 2
    geometry
    window="$w $h $x $y"
    for key in F11 alt+Return; do
        xdotool key --window "$id" "$key"
        is_full yes
        fills
        xdotool key --window "$id" "$key"
        is_full no
        shows title.png 0 0 640 400
    done
    stop
    start --scale 2 --fullscreen
    is_full yes
    fills
    xdotool key --window "$id" F11
    for _ in $(seq 50); do geometry; ((w < sw)) && break; sleep 0.1; done
    ((w < sw && h < sh)) || fail "F11 after --fullscreen left the window ${w}x${h}"
    stop
    ;;
*) fail "no case ${args[0]}" ;;
esac
echo "window on the desktop (${args[*]}): all checks hold"
