# What each fuzz target starts from, shared by fuzz/run.sh and fuzz/long_run.sh
# (sourced, with $root the checkout).

# Seed folders: the shipped data files and small made-up files.
seeds_of() {
  case "$1" in
    level) echo "$root/Data/Level" ;;
    scores) echo "$root/fuzz/seeds/scores" ;;
    options) echo "$root/fuzz/seeds/options" ;;
    byte_reader) echo "$root/Data/Level $root/fuzz/seeds/scores" ;;
    png) echo "$root/Data/gfx" ;;
    ogg) echo "$root/Data/sfx" ;;
    glyphs) echo "$root/fuzz/seeds/glyphs" ;;
    samples) echo "$root/fuzz/seeds/samples" ;;
  esac
}

# The picture and sound decoders get dictionaries of their formats' markers.
dict_of() {
  case "$1" in
    png) echo "-dict=$root/fuzz/png.dict" ;;
    ogg) echo "-dict=$root/fuzz/ogg.dict" ;;
  esac
}
