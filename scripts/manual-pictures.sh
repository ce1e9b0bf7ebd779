#!/usr/bin/env bash
# Takes the manual's pictures (resources/manual/images/*.png) from the real
# program under Xvfb, on a copy of the delivered book. Windows the build does
# not offer yet are left out; run it again when windows change. A page marks
# where a picture goes with <!--picture:NAME:ALT-->; the picture is put there
# once images/NAME.png exists.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build}
cmake --build "$build" --target manualshots datatemplate
out=resources/manual/images
mkdir -p "$out"
LC_ALL=C.UTF-8 xvfb-run -a -s "-screen 0 1280x800x24" \
  "$build/manualshots" --template "$build/template/data" --out "$out"
python3 - resources/manual <<'PY'
import glob, os, re, struct, sys
folder = sys.argv[1]
marker = re.compile(r'(<!--picture:([a-z]+):([^>]*)-->)\n(<p class="pic"><img [^\n]*</p>\n)?')
def place(m):
    name, alt = m.group(2), m.group(3)
    png = os.path.join(folder, 'images', name + '.png')
    if not os.path.exists(png):
        return m.group(1) + '\n'
    with open(png, 'rb') as f:
        width = struct.unpack('>I', f.read(24)[16:20])[0]
    size = ' width="620"' if width > 620 else ''
    return f'{m.group(1)}\n<p class="pic"><img src="images/{name}.png" alt="{alt}"{size}></p>\n'
for page in glob.glob(os.path.join(folder, '*.html')):
    text = open(page, encoding='utf-8').read()
    new = marker.sub(place, text)
    if new != text:
        open(page, 'w', encoding='utf-8').write(new)
PY
