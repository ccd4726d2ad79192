#!/usr/bin/env bash
# Fills a libFuzzer corpus folder per fuzz target (<corpus>/<name>/) with seeds from the generated sample data:
# each target gets the files of the format its reader takes (maps, models, textures, configurations, string
# tables, ...), framed as the target expects its input (a leading selector byte, a list and a body split by a
# zero byte, a small archive). Targets without such a file start from tests/fuzz/seeds/<name>/ (which the
# campaign passes as a second folder) or from nothing.
#   tools/fuzz_seeds.sh <build folder holding data/ and paks/> <corpus folder>
# Seeds are named by their SHA-1, so running it again adds nothing twice; the corpus folders keep what the
# fuzzer found before.
set -euo pipefail
build="$(cd "$1" && pwd)"
out="$2"
data="$build/data"
[ -f "$data/.generated" ] || { echo "no generated sample data in $data (build the gamedata target)" >&2; exit 1; }
mkdir -p "$out"
max_files=40  # per target and rule: enough variety, a quick first pass over the corpus

# put <target> <seed file>: files the corpus by content
put() {
  mkdir -p "$out/$1"
  local sum
  sum="$(sha1sum "$2" | cut -c1-40)"
  mv -f "$2" "$out/$1/$sum"
}
# add <target> <prefix as printf text, may be empty> <largest bytes> <find arguments...>: the files found, each
# after the prefix
add() {
  local name="$1" prefix="$2" limit="$3" tmp f
  shift 3
  while IFS= read -r f; do
    tmp="$(mktemp)"
    { printf "$prefix"; cat "$f"; } >"$tmp"
    put "$name" "$tmp"
  done < <(find "$@" -type f -size -"$((limit / 1024 + 1))"k 2>/dev/null | sort | head -n "$max_files")
}
# pair <target> <first file> <second file>: the first file, a zero byte, the second
pair() {
  [ -f "$2" ] && [ -f "$3" ] || return 0
  local tmp
  tmp="$(mktemp)"
  { cat "$2"; printf '\0'; cat "$3"; } >"$tmp"
  put "$1" "$tmp"
}
# zip <target> <member name> <file>...: a small ZIP archive holding the files under the member folder
zipped() {
  local name="$1" folder="$2" tmp
  shift 2
  tmp="$(mktemp)"
  python3 - "$tmp" "$folder" "$@" <<'PY'
import sys, zipfile, os
path, folder, files = sys.argv[1], sys.argv[2], sys.argv[3:]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for f in files:
        z.write(f, folder + os.path.basename(f))
PY
  put "$name" "$tmp"
}
M=1048576
cd "$data"

# Maps and their grids.
add map_document '' $M maps/edt -name '*.edt'
add map_definitions '' $M maps/edt -name '*.edt'
add navigation_file '' $((4 * M)) maps/edt -name '*.nav'
add respawn_map '' $((4 * M)) maps/edt -name 'sample_match.rsm'
add terrain_heightmap '' 1050625 maps/heightmaps -name '*.raw'
add fx_map '' $M . -name 'fx_map*.bit'
add grass_mask '' $M . '(' -name 'grass_mask*.bit' -o -name 'grass_raw*.raw' ')'
add forest_mask '' $M maps/forest -name '*.bit'
# Models, clips, textures, sprites, sounds, particles.
add glm_model '' $M . -name '*.glm'
add anim_clip '' $M . -name '*.gla'
add pod_model '' $M . -iname '*.pod'
add model_kinds '' $M . -iname '*.pod' '(' -ipath '*train*' -o -ipath '*destroy*' -o -ipath '*town*' ')'
add image_file '' $M . '(' -name '*.png' -o -name '*.tga' ')'
add texture_headers '\000' $M . -name '*.dds'    # 0: the DDS decoder and level reader
add texture_headers '\205' $M . -name '*.pvr'    # 133: the PVR decoder and level reader
add texture_headers '\003' $M . -name '*.tga'
add texture_headers '\004' $M . -name '*.png'
add sprite_file '' $M . -name '*.bspr'
add audio_decoder '' $M . '(' -name '*.wav' -o -name '*.mp3' ')'
add psc '' $M . -name '*.psc'
add card_anim_script '' $M . -name '*.anm'
add model_list '' $M . -name 'models_list.lst'
add env_atlas '' $M models/envatlas -type f ! -name '*.dds' ! -name '*.tga' ! -name '*.lst' ! -name '*.txt'
add env_atlas_white_list '' $M models/envatlas '(' -name '*.lst' -o -name '*.txt' ')'
# Text tables and configurations.
add str_reader '' $M localization -name '*.str'
add text_reader '' $M configs '(' -name '*.cfg' -o -name '*.lst' ')'
add font_cfg '' $M fonts -name '*.cfg'
add card_configs '' $M configs '(' -path '*/cards/*' -o -path '*/components/*' ')' -name '*.cfg'
add card_set '' $M configs/cardsets -name '*.cfg'
add build_record '' $M configs/samples -name '*.cfg'
add tank_part_tree '' $M configs/samples -name '*.cfg'
add stack_text '' $M configs/samples -name '*.stack'
add object_record '' $M configs/samples -name '*.stack'
add vehicle_weapon_records '' $M configs '(' -path '*/planes/*' -o -path '*/boats/*' -o -path '*/weapons/*' -o -path '*/cars/*' -o -path '*/tanks/*' ')' -name '*.cfg'
add mission_params '\000' $M configs/missions -maxdepth 1 -name '*.cfg'
add mission_params '\001' $M missions -name '*params*.cfg'
add drill_params '' $M configs/missions/scripted -name '*.cfg'
add games_detection '' $M gamesdetection -name '*.lst'
add specific_info '' $M specificinfo -type f
add mixer_file '' $M . -iname '*mix*'
for f in configs/animations/human_*.cfg; do
  [ -f "$f" ] || continue
  model="$(grep -o 'm_model *"[^"]*"' "$f" | head -1 | sed 's/.*"\(.*\)"/\1/')" || true
  [ -n "$model" ] && [ -f "models/anims/$model" ] && pair human_animator "$f" "models/anims/$model"
done
pair config_lists configs/weapons/weapons.lst "$(find configs/weapons -name '*.cfg' | sort | head -1)"
pair config_lists configs/cardsets/cardsets.lst "$(find configs/cardsets -name '*.cfg' | sort | head -1)"
pair default_stacks configs/samples/inventory.lst "$(find configs/samples -name '*.stack' | sort | head -1)"
# Archives: the pak reader and the card updates get small ZIPs of sample files.
zipped pak_directory '' configs/weapons/weapons.lst localization/*_EN.str
zipped card_updates 'data/configs/cards/' $(find configs/cards -name '*.cfg' | sort | head -3)
# What our game server offers for the live update.
[ -d "$build/gameserver/live" ] && (cd "$build/gameserver" && add live_update_records '' $M live -type f)
# The shader cache the data build writes: its files run to megabytes (past libFuzzer's 1 MiB input limit), so
# each gives the whole records that fit in its first 64 KiB.
for f in comsh/*.bsh; do
  [ -f "$f" ] || continue
  tmp="$(mktemp)"
  python3 - "$f" "$tmp" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = 0
while at + 4 <= len(data):
    end = at + 4 + struct.unpack("<I", data[at:at + 4])[0]
    if end > 65536:
        break
    at = end
open(sys.argv[2], "wb").write(data[:at])
PY
  if [ -s "$tmp" ]; then put shader_cache "$tmp"; else rm -f "$tmp"; fi
done
for d in "$out"/*/; do printf '%s\t%s\n' "$(basename "$d")" "$(find "$d" -type f | wc -l)"; done
