#!/usr/bin/env bash
# Regenerates all of the game's data in qox/content/data from the sources: installs the Debian
# tools the generators use, runs every generator in make/ (in name order), then the placeholder
# generator, which fills in whatever the others have not drawn yet.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

packages=(python3 python3-pil python3-numpy librsvg2-bin vorbis-tools sox fonts-dejavu-core)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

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
