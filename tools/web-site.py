#!/usr/bin/env python3
"""Makes the browser build's site folder whole, after the emscripten link has
written the game into it (hollowhouse.js, .wasm, .data):

  - copies the page (app/web: index.html and whatever it uses; not *.md),
  - draws the home-screen icons (tools/web_icons.py) and checks that every
    file the page and its manifest name is there,
  - writes sw.js, the service worker that precaches every file of the site
    under a cache named after a hash of all of them, so the game starts
    offline after one visit and a new build replaces the old at once.

    tools/web-site.py --page app/web --site build/web/site [--game hollowhouse]

Same inputs, same outputs; files whose contents would not change are not
written again (so their times stay, and a host's caches with them). Icons
carry a stamp of the code that drew them and are redrawn only when it changes.
Exits 1 with a message naming what is wrong when the game's files are missing
or the page names a file the site lacks.
"""

import argparse
import base64
import concurrent.futures
import hashlib
import html.parser
import json
import os
import sys
import urllib.parse
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
sys.path.insert(0, str(TOOLS))
import web_icons  # noqa: E402

SW_TEMPLATE = TOOLS / "web-sw.js"
SW_NAME = "sw.js"
# Never copied from the page folder: notes for us, not for players.
PAGE_SKIP_SUFFIXES = (".md",)


class SiteError(Exception):
    pass


def write_if_changed(path, data):
    try:
        if path.read_bytes() == data:
            return False
    except FileNotFoundError:
        pass
    tmp = path.with_name(path.name + ".tmp")
    tmp.write_bytes(data)
    os.replace(tmp, path)
    return True


def check_game(site, game):
    for suffix in (".js", ".wasm", ".data"):
        path = site / (game + suffix)
        if not path.is_file():
            raise SiteError(f"{path} is missing: the emscripten link of the game writes it (build the web preset)")
        if path.stat().st_size == 0:
            raise SiteError(f"{path} is empty: the emscripten link of the game did not finish")


def copy_page(page, site):
    if not (page / "index.html").is_file():
        raise SiteError(f"{page / 'index.html'} is missing")
    names = []
    for src in sorted(page.iterdir()):
        if not src.is_file() or src.name.startswith(".") or src.name.endswith(PAGE_SKIP_SUFFIXES):
            continue
        if src.name == SW_NAME or src.name in web_icons.ICONS:
            raise SiteError(f"{src}: the site's {src.name} is written by tools/web-site.py; remove it from the page")
        write_if_changed(site / src.name, src.read_bytes())
        names.append(src.name)
    return names


def icon_stamp(name):
    code = (TOOLS / "web_icons.py").read_bytes()
    return f"hollowhouse-icon {name} {hashlib.sha256(code).hexdigest()[:16]}"


def png_comment(path):
    """The PNG's tEXt Comment, or None."""
    try:
        data = path.read_bytes()
    except FileNotFoundError:
        return None
    pos = 8
    while pos + 8 <= len(data):
        length = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        if kind == b"tEXt" and body.startswith(b"Comment\x00"):
            return body[8:].decode("latin-1")
        if kind == b"IDAT":
            return None
        pos += 12 + length
    return None


def draw_icon(name, stamp):
    pixels, zoom, rounded = web_icons.ICONS[name]
    return web_icons.png(web_icons.draw(pixels, zoom, rounded), stamp)


def draw_icons(site):
    stale = [(name, icon_stamp(name)) for name in web_icons.ICONS if png_comment(site / name) != icon_stamp(name)]
    if len(stale) > 1:
        # A fresh build folder: draw them side by side (a second of work each for the large ones).
        with concurrent.futures.ProcessPoolExecutor(len(stale)) as pool:
            drawn = list(pool.map(draw_icon, *zip(*stale)))
    else:
        drawn = [draw_icon(name, stamp) for name, stamp in stale]
    for (name, _), data in zip(stale, drawn):
        write_if_changed(site / name, data)


class References(html.parser.HTMLParser):
    """The local files a page names in src and href attributes."""

    def __init__(self):
        super().__init__()
        self.found = []

    def handle_starttag(self, tag, attrs):
        for key, value in attrs:
            if key in ("src", "href") and value:
                parts = urllib.parse.urlsplit(value)
                if not parts.scheme and not parts.netloc and parts.path and not value.startswith("#"):
                    self.found.append(urllib.parse.unquote(parts.path))


def check_references(site, page_names):
    missing = []
    for name in page_names:
        if name.endswith(".html"):
            parser = References()
            parser.feed((site / name).read_text(encoding="utf-8"))
            missing += [(name, ref) for ref in parser.found if not (site / ref).is_file()]
        elif name.endswith(".webmanifest"):
            try:
                manifest = json.loads((site / name).read_text(encoding="utf-8"))
            except ValueError as e:
                raise SiteError(f"{site / name}: not JSON ({e})")
            missing += [(name, icon["src"]) for icon in manifest.get("icons", []) if not (site / icon["src"]).is_file()]
    if missing:
        raise SiteError("; ".join(f"{name} names {ref}, which the site lacks" for name, ref in missing))


def site_files(site):
    """Every file to precache, as (URL relative to the site, path), sorted."""
    out = []
    for root, dirs, files in os.walk(site):
        dirs[:] = sorted(d for d in dirs if not d.startswith("."))
        for name in files:
            path = Path(root) / name
            rel = path.relative_to(site).as_posix()
            if name.startswith(".") or name.endswith(".tmp") or rel == SW_NAME:
                continue
            out.append((urllib.parse.quote(rel), path))
    return sorted(out)


def service_worker(site):
    template = SW_TEMPLATE.read_text(encoding="utf-8")
    if template.count("__BUILD__") != 1:
        raise SiteError(f"{SW_TEMPLATE} must hold __BUILD__ exactly once")
    build = hashlib.sha256(template.encode())
    files = []
    for url, path in site_files(site):
        digest = hashlib.sha256(path.read_bytes()).digest()
        build.update(url.encode() + b"\0" + digest)
        files.append({"url": url, "integrity": "sha256-" + base64.b64encode(digest).decode()})
    value = {"hash": build.hexdigest()[:16], "files": files}
    return template.replace("__BUILD__", json.dumps(value, indent=1, sort_keys=True)).encode()


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--page", required=True, type=Path, help="the page's source folder (app/web)")
    parser.add_argument("--site", required=True, type=Path, help="the site folder the link wrote the game into")
    parser.add_argument("--game", default="hollowhouse", help="base name of the game's .js, .wasm and .data")
    args = parser.parse_args(argv)
    try:
        if not args.site.is_dir():
            raise SiteError(f"{args.site} is not a folder: the emscripten link of the game writes it")
        check_game(args.site, args.game)
        page_names = copy_page(args.page, args.site)
        draw_icons(args.site)
        check_references(args.site, page_names)
        write_if_changed(args.site / SW_NAME, service_worker(args.site))
    except (SiteError, OSError) as e:
        print(f"web-site.py: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
