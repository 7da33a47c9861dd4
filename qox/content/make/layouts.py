#!/usr/bin/python3
"""The UI layout files of the game's dialogs (src/ui/*.ui), copied into the common archive."""
import os

import qoxart


def main():
    folder = os.path.join(qoxart.SRC, "ui")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".ui"):
            with open(os.path.join(folder, name), "rb") as f:
                qoxart.write_bytes("common", name, f.read())


if __name__ == "__main__":
    main()
