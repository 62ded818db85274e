#!/usr/bin/env python3
"""Writes the site into OUT from the page's files and the compiled modules.

  make-site.py --out OUT --icon SVG --module LOADER.js [--module ...] --sources DIR
               [--depfile FILE --stamp FILE]

--sources: the folder of the page's own files (SOURCES below: index.html,
its style, its scripts, sw.js), copied without their comments, their lines'
indentation and their blank lines (scripts and style, compact below), and
with two marks filled in:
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
  // its scripts have run. Compiled asynchronously, its result waits for the
  // main thread's next task, which comes late in a page that is loading
  // (bench/README.md has the figures).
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

# Keywords after which a '/' begins a regular expression, not a division.
REGEX_AFTER_WORDS = {"return", "typeof", "instanceof", "in", "of", "new", "delete", "void", "throw",
                     "case", "do", "else", "yield", "await"}


def compact(text, script):
    """A script (or, script False, a style sheet) without its comments, the
    spaces that begin and end its lines and its blank lines. Strings,
    template literals and regular expressions stay as they are, and every
    line end between two tokens stays, so the code means the same."""
    out = []
    i = 0
    n = len(text)
    templates = []    # for each template literal open around us: the braces open in its ${ }
    last = ""         # the last token's last character, or a word, for the regular expressions

    def end_line():
        while out and out[-1] in " \t":
            out.pop()
        if out and out[-1] != "\n":
            out.append("\n")

    def quoted(start, quote):
        j = start + 1
        while text[j] != quote:
            if text[j] == "\\":
                j += 1
            elif text[j] == "\n":
                sys.exit("make-site.py: a string not closed on its line")
            j += 1
        return j + 1

    def template_text(start):
        """From inside a template literal at `start`: to its end (returned
        with False) or to a ${ (returned with True)."""
        j = start
        while True:
            c = text[j]
            if c == "\\":
                j += 2
            elif c == "`":
                return j + 1, False
            elif c == "$" and text[j + 1] == "{":
                return j + 2, True
            else:
                j += 1

    while i < n:
        c = text[i]
        if c == "\n":
            end_line()
            i += 1
            while i < n and text[i] in " \t":
                i += 1
            continue
        if c in " \t":
            if out and out[-1] not in " \n":
                out.append(" ")
            i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            j = text.index("*/", i + 2) + 2
            if "\n" in text[i:j]:
                end_line()
            elif out and out[-1] not in " \n":
                out.append(" ")
            i = j
            continue
        if script and c == "/" and text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
            continue
        if c in "'\"":
            j = quoted(i, c)
        elif script and c == "`":
            j, opened = template_text(i + 1)
            if opened:
                templates.append(0)
        elif script and c == "}" and templates and templates[-1] == 0:
            templates.pop()
            j, opened = template_text(i + 1)
            if opened:
                templates.append(0)
        elif script and c == "/" and (last == "" or last in "(,=:[!&|?{};+-*%<>~^" or last in REGEX_AFTER_WORDS):
            j = i + 1
            in_class = False
            while text[j] != "/" or in_class:
                if text[j] == "\\":
                    j += 1
                elif text[j] == "[":
                    in_class = True
                elif text[j] == "]":
                    in_class = False
                elif text[j] == "\n":
                    sys.exit("make-site.py: a regular expression not closed on its line")
                j += 1
            j += 1
            while j < n and (text[j].isalnum()):
                j += 1
        elif c.isalnum() or c in "_$":
            j = i
            while j < n and (text[j].isalnum() or text[j] in "_$"):
                j += 1
        else:
            if script and templates:
                if c == "{":
                    templates[-1] += 1
                elif c == "}":
                    templates[-1] -= 1
            j = i + 1
        token = text[i:j]
        out.append(token)
        last = token if token[0].isalnum() or token[0] in "_$" else token[-1]
        i = j
    end_line()
    return "".join(out).lstrip("\n")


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
        if name.endswith((".js", ".css")):
            data = compact(data.decode("utf-8"), name.endswith(".js")).encode("utf-8")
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
        script = compact(MODULE_SCRIPT.format(variable=variable, base64="@BASE64@"), True)
        write(f"{stem}-wasm.js", script.replace("@BASE64@", encoded).encode("ascii"))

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
