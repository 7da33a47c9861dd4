#!/usr/bin/env bash
# Regenerates all of the game's data in qox/content/data from the sources: installs the Debian
# tools the generators use, runs every generator in make/ (the ordered list below first, then
# the others by name), then the placeholder generator, which fills in whatever the others have
# not drawn yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

# The project's package installer, with the tools the generators use besides the build's.
bash "$here/../../../scripts/deps.sh" python3-pil python3-numpy librsvg2-bin vorbis-tools sox

# Debian's interpreter: it has python3-pil and python3-numpy.
py=/usr/bin/python3
cd "$here"
# These first, in this order (the menu snapshots and the story panels reuse the scenery), then
# every other generator in name order, then the placeholders.
ordered=(ui.py texts.py sounds.py props.py scenery.py screens.py cutscenes.py)
for script in "${ordered[@]}"; do
    echo "== $script"
    "$py" "$script"
done
for script in *.py; do
    case " qoxart.py placeholders.py ${ordered[*]} " in
    *" $script "*) continue ;;
    esac
    echo "== $script"
    "$py" "$script"
done
echo "== placeholders.py"
"$py" placeholders.py
