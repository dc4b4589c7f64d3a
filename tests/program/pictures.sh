# Sourced by the end-to-end scripts: sets $reference to a folder holding
# image-00.png ... image-16.png, the seventeen pictures of the first cycle.
# Where the shared reference pictures are not at hand (a checkout on its
# own), the headless recorder makes them; the picture tests prove those
# equal to the shared ones wherever both exist, so comparing with them still
# shows whether a display shows what the program drew.
#
#   use_reference_pictures RIPPLE REFERENCE_DIR WORK_DIR
use_reference_pictures() {
  reference=$2
  [ -f "$reference/image-00.png" ] && return 0
  reference=$3/own-pictures
  mkdir -p "$reference"
  "$1" --display=headless --keys="A A A A A A A A A A A A A A A A <Esc>" \
    --record="$reference" </dev/null >/dev/null 2>"$3/own-pictures.err" || {
    echo "FAIL: cannot record the pictures to compare with: $(cat "$3/own-pictures.err")"
    exit 1
  }
  n=0
  while [ $n -le 16 ]; do
    name=$(printf '%02d' $n)
    mv "$reference/$(printf '%04d' $n).png" "$reference/image-$name.png"
    n=$((n + 1))
  done
  echo "note: no shared reference pictures; comparing with the recorder's own"
}
