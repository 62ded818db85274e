#!/usr/bin/env python3
"""Writes the site into OUT from the page's files and the compiled modules.

  make-site.py --out OUT --icon SVG --module LOADER.js [--module ...] --sources DIR
               [--depfile FILE --stamp FILE]

--sources: the folder of the page's own files (SOURCES below: index.html,
its style, its scripts, sw.js), copied as they are except for two marks:
  - index.html's @CSP@ becomes the Content-Security-Policy below;
  - sw.js's @VERSION@ and @FILES@ become the site's version (a digest of
    every other file of the site, names and bytes) and the list of them.
--module: an emscripten loader NAME.js with its NAME.wasm beside it; the
loader is copied unchanged and the bytes go into NAME-wasm.js as base64, a
script that the page (or a worker) loads: it decodes them, and its
instantiateWasm, which its user hands to the loader, compiles them, so that
the loader fetches nothing.
--icon: the icon's drawing, squares of one colour on a grid, from which the
manifest's icons are drawn, pixel for pixel scaled.
--depfile, --stamp: for the build, the files read (as a make rule for the
stamp) and the stamp, written last.
Python 3 standard library only.
"""
import argparse
import base64
import hashlib
import json
import os
import re
import shutil
import struct
import sys
import zlib

# The page's own files, in the order index.html loads its scripts; this list
# and the modules given are the whole site.
SOURCES = ["index.html", "page.css", "interface.js", "page.js", "files.js", "file-worker.js", "sw.js"]

# What the page needs and nothing else: its own scripts, styles, icons,
# manifest and workers (the service worker, and any worker of its own), and
# the compilation of WebAssembly from bytes it already holds.
# NAME-wasm.js: the browser's own base64 decoder where it has one, a loop
# over atob's text else.
MODULE_SCRIPT = """'use strict';
self.{variable} = (() => {{
  const base64 = '{base64}';
  let bytes;
  if (typeof Uint8Array.fromBase64 === 'function') {{
    bytes = Uint8Array.fromBase64(base64);
  }} else {{
    const text = atob(base64);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  }}
  // The loader's instantiateWasm: the module compiled and instantiated at
  // once, within the loader's own call, so that the page is ready as soon as
  // its scripts have run. Compiled asynchronously, it took ten times as long
  // from the page's start: its result waits for the main thread's next task.
  // A browser that limits what its main thread compiles at once (RangeError)
  // gets it asynchronously.
  const instantiate = (imports, receive) => {{
    let module;
    let instance;
    try {{
      module = new WebAssembly.Module(bytes);
      instance = new WebAssembly.Instance(module, imports);
    }} catch (e) {{
      if (!(e instanceof RangeError)) throw e;
      WebAssembly.instantiate(bytes, imports)
        .then((result) => receive(result.instance, result.module))
        .catch((error) => console.error(`{variable}: ${{error}}`));
      return {{}};
    }}
    receive(instance, module);
    return {{}};
  }};
  return {{ bytes, instantiate }};
}})();
"""

CSP = {
    "default-src": "'none'",
    "script-src": "'self' 'wasm-unsafe-eval'",
    "style-src": "'self'",
    "img-src": "'self'",
    "manifest-src": "'self'",
    "worker-src": "'self'",
}

NAME = "Valutrix"
SHORT_NAME = "Valutrix"
THEME = "#0a246a"       # the caption of the window's dialog
BACKGROUND = "#d4d0c8"  # the window's face


def png(width, height, rows):
    """A PNG of 8-bit RGBA rows (each a bytes of width * 4)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def drawing(svg_path):
    """The icon's grid of pixels: (size, {(x, y): (r, g, b, 255)})."""
    text = open(svg_path, encoding="utf-8").read()
    box = re.search(r'viewBox="0 0 (\d+) (\d+)"', text)
    if not box or box.group(1) != box.group(2):
        sys.exit(f"make-site.py: {svg_path} has no square viewBox")
    size = int(box.group(1))
    pixels = {}
    for m in re.finditer(r'<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="#([0-9A-Fa-f]{6})"/>', text):
        x, y, w, h = (int(v) for v in m.groups()[:4])
        colour = tuple(bytes.fromhex(m.group(5))) + (255,)
        for yy in range(y, y + h):
            for xx in range(x, x + w):
                pixels[(xx, yy)] = colour
    if not pixels:
        sys.exit(f"make-site.py: no squares in {svg_path}")
    return size, pixels


def icon(grid, side, scale, background=None):
    """The drawing `scale` times larger, centred on a square of `side`
    pixels, transparent around it or filled with `background`."""
    size, pixels = grid
    offset = (side - size * scale) // 2
    empty = tuple(bytes.fromhex(background[1:])) + (255,) if background else (0, 0, 0, 0)
    rows = []
    for y in range(side):
        gy = (y - offset) // scale if y >= offset else -1
        row = bytearray()
        for x in range(side):
            gx = (x - offset) // scale if x >= offset else -1
            row += bytes(pixels.get((gx, gy), empty) if 0 <= gx < size and 0 <= gy < size else empty)
        rows.append(bytes(row))
    return png(side, side, rows)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--out", required=True)
    parser.add_argument("--icon", required=True)
    parser.add_argument("--module", action="append", default=[])
    parser.add_argument("--sources", required=True)
    parser.add_argument("--depfile")
    parser.add_argument("--stamp")
    args = parser.parse_args()
    out = args.out
    if os.path.isdir(out):
        shutil.rmtree(out)
    os.makedirs(out)

    written = {}

    def write(name, data):
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
        written[name] = data

    worker = None
    read = [os.path.abspath(__file__), os.path.abspath(args.icon)]
    for name in SOURCES:
        path = os.path.join(args.sources, name)
        read.append(os.path.abspath(path))
        data = open(path, "rb").read()
        if name == "sw.js":
            worker = data.decode("utf-8")
            continue
        if name == "index.html":
            text = data.decode("utf-8")
            if text.count("@CSP@") != 1:
                sys.exit("make-site.py: index.html has no single @CSP@")
            data = text.replace("@CSP@", "; ".join(f"{k} {v}" for k, v in CSP.items())).encode("utf-8")
        write(name, data)

    for loader in args.module:
        name = os.path.basename(loader)
        stem = name[:-3]
        write(name, open(loader, "rb").read())
        wasm = open(loader[:-3] + ".wasm", "rb").read()
        read += [os.path.abspath(loader), os.path.abspath(loader[:-3] + ".wasm")]
        # A global of the window or of a worker: the bytes, and their
        # compilation begun as soon as the script runs, so that it goes on
        # while the scripts after it load; the user hands both to the loader.
        variable = re.sub(r"-(.)", lambda m: m.group(1).upper(), stem) + "Wasm"
        encoded = base64.b64encode(wasm).decode("ascii")
        write(f"{stem}-wasm.js", MODULE_SCRIPT.format(variable=variable, base64=encoded).encode("ascii"))

    grid = drawing(args.icon)
    size = grid[0]
    write("icon-192.png", icon(grid, 192, 192 // size))
    write("icon-512.png", icon(grid, 512, 512 // size))
    # A maskable icon keeps what matters inside the central circle of 80% of
    # its side: the drawing's corners, at its half diagonal, stay inside it.
    maskable_scale = int(0.4 * 512 * 2 / (size * 2 ** 0.5))
    write("icon-maskable-512.png", icon(grid, 512, maskable_scale, BACKGROUND))
    manifest = {
        "name": NAME,
        "short_name": SHORT_NAME,
        "lang": "it",
        "dir": "ltr",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "theme_color": THEME,
        "background_color": BACKGROUND,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }
    write("manifest.webmanifest", (json.dumps(manifest, indent=2, ensure_ascii=False) + "\n").encode("utf-8"))

    if worker is None:
        sys.exit("make-site.py: no sw.js among the files")
    names = sorted(written)
    digest = hashlib.sha256()
    for name in names:
        digest.update(name.encode("utf-8") + b"\0" + struct.pack(">Q", len(written[name])) + written[name])
    for mark in ("@VERSION@", "@FILES@"):
        if worker.count(mark) != 1:
            sys.exit(f"make-site.py: sw.js has no single {mark}")
    worker = worker.replace("@VERSION@", digest.hexdigest()[:16])
    worker = worker.replace("@FILES@", json.dumps(["./"] + names))
    write("sw.js", worker.encode("utf-8"))
    total = sum(len(d) for d in written.values())
    print(f"make-site.py: {len(written)} files, {total} bytes in {out}")
    if args.depfile and args.stamp:
        with open(args.depfile, "w", encoding="utf-8") as f:
            f.write(os.path.abspath(args.stamp).replace(" ", "\\ ") + ": "
                    + " ".join(p.replace(" ", "\\ ") for p in read) + "\n")
    if args.stamp:
        with open(args.stamp, "w", encoding="utf-8") as f:
            f.write(digest.hexdigest() + "\n")


if __name__ == "__main__":
    main()
