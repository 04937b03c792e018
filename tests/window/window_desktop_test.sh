#!/bin/bash
# The window on the desktop, with a window manager (fluxbox) under a virtual X server of
# WINDOW_TEST_SCREEN:
#   fit [OPTIONS]  the framed window fits the desktop's usable area, at the largest whole scale
#                  that does (a --scale too big is lowered, with a note on stderr);
#   shape          --aspect gives a 4:3 window at every scale, the window cannot be made smaller
#                  than one picture, and it has an icon.
# Usage: window_desktop_test.sh PATH_TO_KALMIRO fit|shape [OPTIONS]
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
*) fail "no case ${args[0]}" ;;
esac
echo "window on the desktop (${args[*]}): all checks hold"
