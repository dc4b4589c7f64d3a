# Sourced by the end-to-end scripts: checks that $reference holds the
# seventeen reference pictures of the first cycle, image-00.png ...
# image-16.png (tests/data/reference). They are part of the tree, so a
# missing one is a failure, never a reason to skip.
#
#   require_reference_pictures REFERENCE_DIR
require_reference_pictures() {
  n=0
  while [ $n -le 16 ]; do
    picture=$1/image-$(printf '%02d' $n).png
    if [ ! -f "$picture" ]; then
      echo "FAIL: the reference picture $picture is missing"
      exit 1
    fi
    n=$((n + 1))
  done
}
