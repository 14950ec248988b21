#!/usr/bin/env python3
"""tools/web-site.py, run as the build runs it, on a stand-in for the link's
output: what it refuses, what the site then holds, and what the service
worker is told to precache.

    python3 tests/tools/web_site_test.py
"""

import base64
import hashlib
import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SCRIPT = ROOT / "tools" / "web-site.py"
PAGE = ROOT / "app" / "web"
GAME_FILES = {"hollowhouse.js": b"var Module;\n", "hollowhouse.wasm": b"\0asm\1\0\0\0", "hollowhouse.data": b"scenes"}


def run(page, site):
    return subprocess.run([sys.executable, str(SCRIPT), "--page", str(page), "--site", str(site)],
                          capture_output=True, text=True, timeout=120)


def read_png(path):
    """(width, height, channels, rows) of an 8-bit RGB/RGBA PNG, checking every chunk's CRC."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert crc == zlib.crc32(kind + body), f"{path}: bad CRC in {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, color, _, _, interlace = header
    assert depth == 8 and interlace == 0 and color in (2, 6), header
    channels = 4 if color == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels + 1
    assert len(raw) == stride * height, path
    rows = []
    for y in range(height):
        line = raw[y * stride:(y + 1) * stride]
        assert line[0] == 0, "only filter type 0 is written"
        rows.append(line[1:])
    return width, height, channels, rows


def build_block(sw_text):
    """The BUILD object written into sw.js."""
    m = re.search(r"const BUILD = (\{.*?\n\});", sw_text, re.S)
    assert m, "sw.js holds no BUILD object"
    return json.loads(m.group(1))


class WebSiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        # One site made once (the icons take a second to draw); each test works on a copy.
        cls.tmp = Path(tempfile.mkdtemp(prefix="web-site-test-"))
        cls.made = cls.tmp / "made"
        cls.made.mkdir()
        for name, data in GAME_FILES.items():
            (cls.made / name).write_bytes(data)
        result = run(PAGE, cls.made)
        assert result.returncode == 0, result.stderr

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def copy(self, name):
        site = self.tmp / name
        shutil.copytree(self.made, site)
        return site

    def page_copy(self, name):
        page = self.tmp / name
        shutil.copytree(PAGE, page)
        return page

    def test_refuses_a_site_without_the_game(self):
        cases = [  # (what to break, words the message must hold)
            ("hollowhouse.js", "missing", "hollowhouse.js is missing"),
            ("hollowhouse.wasm", "missing", "hollowhouse.wasm is missing"),
            ("hollowhouse.data", "missing", "hollowhouse.data is missing"),
            ("hollowhouse.wasm", "empty", "hollowhouse.wasm is empty"),
            ("site", "missing", "is not a folder"),
        ]
        for i, (name, how, words) in enumerate(cases):
            with self.subTest(name=name, how=how):
                site = self.tmp / f"bare{i}"
                site.mkdir()
                for game_file, data in GAME_FILES.items():
                    (site / game_file).write_bytes(data)
                if name == "site":
                    shutil.rmtree(site)
                elif how == "missing":
                    (site / name).unlink()
                else:
                    (site / name).write_bytes(b"")
                result = run(PAGE, site)
                self.assertEqual(result.returncode, 1)
                self.assertIn(words, result.stderr)
                if site.exists():
                    self.assertFalse((site / "sw.js").exists(), "nothing is written for a broken site")

    def test_refuses_a_page_that_names_what_the_site_lacks(self):
        cases = [  # (file in the page, edit, words the message must hold)
            ("index.html", lambda t: t.replace('href="manifest.webmanifest"', 'href="manifest.json"'),
             "index.html names manifest.json"),
            ("index.html", lambda t: t.replace("</head>", '<link rel="stylesheet" href="look.css"></head>'),
             "index.html names look.css"),
            ("manifest.webmanifest", lambda t: t.replace('"icon-192.png"', '"icon-196.png"'),
             "manifest.webmanifest names icon-196.png"),
            ("manifest.webmanifest", lambda t: t[:-3], "not JSON"),
        ]
        for i, (name, edit, words) in enumerate(cases):
            with self.subTest(words=words):
                page = self.page_copy(f"page{i}")
                (page / name).write_text(edit((page / name).read_text(encoding="utf-8")), encoding="utf-8")
                result = run(page, self.copy(f"site-refs{i}"))
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(words, result.stderr)

    def test_refuses_page_files_it_would_write_itself(self):
        for i, name in enumerate(("sw.js", "icon-512.png")):
            with self.subTest(name=name):
                page = self.page_copy(f"page-own{i}")
                (page / name).write_bytes(b"x")
                result = run(page, self.copy(f"site-own{i}"))
                self.assertEqual(result.returncode, 1)
                self.assertIn(name, result.stderr)

    def test_precaches_every_file_with_its_hash(self):
        site = self.copy("listed")
        (site / ".hidden").write_bytes(b"not for players")
        self.assertEqual(run(PAGE, site).returncode, 0)
        build = build_block((site / "sw.js").read_text(encoding="utf-8"))
        listed = {f["url"]: f["integrity"] for f in build["files"]}
        on_disk = sorted(p.name for p in site.iterdir() if p.name not in ("sw.js", ".hidden"))
        self.assertEqual(sorted(listed), on_disk)
        for name in ("index.html", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png",
                     "apple-touch-icon.png", *GAME_FILES):
            self.assertIn(name, listed)
        for name, integrity in listed.items():
            digest = base64.b64encode(hashlib.sha256((site / name).read_bytes()).digest()).decode()
            self.assertEqual(integrity, "sha256-" + digest, name)
        self.assertFalse(any(name.endswith(".md") for name in on_disk), "notes stay out of the site")

    def test_a_new_build_is_a_new_cache_and_the_same_build_the_same(self):
        def cache_name(site):
            return build_block((site / "sw.js").read_text(encoding="utf-8"))["hash"]
        site = self.copy("rebuilt")
        first = cache_name(site)
        before = {p.name: (p.stat().st_mtime_ns, p.read_bytes()) for p in site.iterdir()}
        self.assertEqual(run(PAGE, site).returncode, 0)
        after = {p.name: (p.stat().st_mtime_ns, p.read_bytes()) for p in site.iterdir()}
        self.assertEqual(before, after, "a second run changes no byte and rewrites no file")
        for name in GAME_FILES:
            with self.subTest(changed=name):
                changed = self.copy("rebuilt-" + name)
                with open(changed / name, "ab") as f:
                    f.write(b"!")
                self.assertEqual(run(PAGE, changed).returncode, 0)
                self.assertNotEqual(cache_name(changed), first)
        other = self.copy("elsewhere")
        self.assertEqual(cache_name(other), first, "the name depends on contents, not on the folder")

    def test_service_worker_is_whole_javascript(self):
        text = (self.made / "sw.js").read_text(encoding="utf-8")
        self.assertNotIn("__BUILD__", text)
        node = shutil.which("node")
        if node is None:
            self.skipTest("node is not installed")
        result = subprocess.run([node, "--check", str(self.made / "sw.js")], capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def test_icons(self):
        manifest = json.loads((self.made / "manifest.webmanifest").read_text(encoding="utf-8"))
        expected = {icon["src"]: (int(icon["sizes"].split("x")[0]), icon.get("purpose", "any"))
                    for icon in manifest["icons"]}
        expected["apple-touch-icon.png"] = (180, "apple")
        for name, (size, purpose) in expected.items():
            with self.subTest(name=name):
                width, height, channels, rows = read_png(self.made / name)
                self.assertEqual((width, height), (size, size))
                if purpose == "any":
                    # A rounded square: clear corners, an opaque middle.
                    self.assertEqual(channels, 4)
                    self.assertEqual(rows[0][3], 0)
                    self.assertEqual(rows[-1][-1], 0)
                    self.assertEqual(rows[size // 2][(size // 2) * 4 + 3], 255)
                else:
                    # Full bleed: the mask (or iOS) cuts the shape.
                    self.assertEqual(channels, 3)
                # A dark picture, with one warm light somewhere: not blank, not washed out.
                pixels = [row[i:i + 3] for row in rows for i in range(0, len(row), channels)]
                mean = sum(sum(p) for p in pixels) / (3 * len(pixels))
                self.assertLess(mean, 90)
                self.assertTrue(any(p[0] > 200 and 90 < p[1] < 220 and p[2] < 130 for p in pixels), "no lit window")


if __name__ == "__main__":
    unittest.main()
