#!/usr/bin/env bash
# Speaks the guided tour's example chapters into Resources/chapter_<index>.mp3 (small mono MP3s),
# and the local backend's sample speech. Needs espeak-ng, lame and python3; run by hand after the
# example book's text changes. Neither the build nor CI runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import json, sys, pathlib
out = pathlib.Path(sys.argv[1])
book = json.load(open("Resources/data_guide_book.json"))
for i, ch in enumerate(book["chapters"]):
    text = f"Chapter {i + 1}. {ch['title']}. {ch['content']}"
    if ch.get("ideas"):
        text += " Key ideas. " + " ".join(ch["ideas"])
    (out / f"chapter_{i}.txt").write_text(text)
PY
for txt in "$tmp"/chapter_*.txt; do
  name=$(basename "$txt" .txt)
  espeak-ng -v en-us -s 165 -f "$txt" -w "$tmp/$name.wav"
  lame --quiet -m m -b 24 --resample 16 "$tmp/$name.wav" "Resources/$name.mp3"
done
mkdir -p tools/devbackend
echo "This is a sample chapter read aloud by the local backend." > "$tmp/sample.txt"
espeak-ng -v en-us -s 170 -f "$tmp/sample.txt" -w "$tmp/sample.wav"
lame --quiet -m m -b 16 --resample 16 "$tmp/sample.wav" tools/devbackend/sample_speech.mp3
ls -l Resources/chapter_*.mp3 tools/devbackend/sample_speech.mp3
