#!/usr/bin/env python3
"""Every character the Linux window can draw has a glyph in the fonts the
Debian package depends on, so that no text shows boxes and no face falls back
to another where only those fonts are installed (as after scripts/run.sh).

The characters are collected from the program's sources, not listed by hand:
every character of the string and character literals of the folders the
window program is built from (captions, read-outs, chart texts, the
companion's texts, messages, menus, tooltips), the characters the window puts
in place of the Symbol face's letters (QChar(0x...) in window/look.cpp), the
text of the help page the window shows, and all printable ASCII (number
texts, typed text).

The fonts are those of the packages named (the package's Depends, from
cmake/packaging.cmake), read through fontconfig restricted to those
packages' font files, whatever else the machine has installed:
  - every character is in one of them (Qt takes a missing glyph from any
    installed face);
  - the form's captions are in the Liberation faces the form asks for
    (window/look.cpp), so that the form keeps its look;
  - the generic sans-serif face, which the toolkit's default font and the
    companion are drawn with, is a proportional face that has every
    character (with fonts-liberation alone it was Liberation Mono, and the
    chart's "10⁻¹²" showed boxes).

Usage: drawn_glyphs_check.py SOURCE_FOLDER FONT_PACKAGE...
"""
import html.parser
import os
import re
import subprocess
import sys
import tempfile

# The folders of the window program kalmira and the core it links. win32/
# draws with Windows' own faces, cli/ writes to a terminal; both are left out.
PROGRAM_FOLDERS = [
    "app", "window", "companion", "form", "chart", "run", "questions", "input", "common",
    "numbertext", "platform", "x87", "encoding", "distributions", "accurate", "bounded", "kernels",
]
# What the form draws: its description and the window's faces for it.
FORM_SOURCES = ["form/main_form.cpp", "window/look.cpp"]
FORM_FACES = ["Liberation Sans", "Liberation Serif"]

# A few characters the program is known to draw, so that a scan that finds
# nothing (a broken parser, a moved folder) cannot pass: umlauts and ß of the
# messages, the Greek of the captions and the chart, the chart's exponents,
# ≤ of the captions, … of the menus.
KNOWN = "äöüÜß" + "μσλφΦ" + "⁻¹²" + "≤" + "…"


def strip_comments(text):
    """The source without its comments, string and character literals kept."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            i = text.find("\n", i)
            i = n if i < 0 else i
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


ESCAPE = re.compile(r"\\(x[0-9A-Fa-f]+|u[0-9A-Fa-f]{4}|U[0-9A-Fa-f]{8}|[0-7]{1,3}|.)", re.S)
SIMPLE_ESCAPES = {"n": "\n", "t": "\t", "r": "\r", "0": "\0", "\\": "\\", "'": "'", '"': '"', "?": "?",
                  "a": "\a", "b": "\b", "f": "\f", "v": "\v"}


def literal_text(body):
    """The characters of a literal's body: UTF-8 as written, \\u escapes, and
    \\x bytes (UTF-8 where they form it, else Windows-1252, the program's code
    page)."""
    raw = bytearray()
    pos = 0
    for m in ESCAPE.finditer(body):
        raw += body[pos:m.start()].encode("utf-8")
        e = m.group(1)
        if e[0] == "x":
            raw.append(int(e[1:], 16) & 0xFF)
        elif e[0] in "uU":
            raw += chr(int(e[1:], 16)).encode("utf-8")
        elif e[0].isdigit() and e not in SIMPLE_ESCAPES:
            raw.append(int(e, 8) & 0xFF)
        else:
            raw += SIMPLE_ESCAPES.get(e, e).encode("utf-8")
        pos = m.end()
    raw += body[pos:].encode("utf-8")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp1252", errors="replace")


LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)+)\'')
QCHAR = re.compile(r"QChar\(0x([0-9A-Fa-f]+)\)")


def source_characters(path):
    """{character: first place} of one source file's literals."""
    found = {}
    with open(path, encoding="utf-8") as f:
        text = strip_comments(f.read())
    for m in LITERAL.finditer(text):
        body = m.group(1) if m.group(1) is not None else m.group(2)
        line = text.count("\n", 0, m.start()) + 1
        for c in literal_text(body):
            found.setdefault(c, f"{path}:{line}")
    for m in QCHAR.finditer(text):
        found.setdefault(chr(int(m.group(1), 16)), f"{path}:{text.count(chr(10), 0, m.start()) + 1}")
    return found


class PageText(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = []

    def handle_data(self, data):
        self.text.append(data)


def drawn(c):
    return c.isprintable() or c == "\u00a0"


def collect(source):
    chars = {chr(c): "printable ASCII" for c in range(0x20, 0x7F)}
    form = {}
    for folder in PROGRAM_FOLDERS:
        for root, _, files in os.walk(os.path.join(source, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    path = os.path.join(root, name)
                    for c, where in source_characters(path).items():
                        chars.setdefault(c, os.path.relpath(where, source))
    for rel in FORM_SOURCES:
        for c, where in source_characters(os.path.join(source, rel)).items():
            form.setdefault(c, os.path.relpath(where, source))
    page = PageText()
    with open(os.path.join(source, "data/kalmira-hilfe.html"), encoding="utf-8") as f:
        page.feed(f.read())
    for c in "".join(page.text):
        chars.setdefault(c, "data/kalmira-hilfe.html")
    keep = lambda found: {c: w for c, w in found.items() if drawn(c)}
    return keep(chars), keep(form)


def package_font_files(package):
    listed = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True)
    if listed.returncode != 0:
        return None
    return [p for p in listed.stdout.split("\n")
            if p.lower().endswith((".ttf", ".otf", ".ttc", ".pfb")) and os.path.isfile(p)]


def parse_charset(text):
    """fontconfig's charset ("20-7e a0-17f 2026") as a set of code points."""
    points = set()
    for part in text.split():
        low, _, high = part.partition("-")
        points.update(range(int(low, 16), int(high or low, 16) + 1))
    return points


def main():
    source, packages = sys.argv[1], sys.argv[2:]
    failures = []
    chars, form_chars = collect(source)
    missing_known = [c for c in KNOWN if c not in chars]
    if missing_known:
        failures.append("the scan of the sources missed characters the program draws: " + "".join(missing_known))

    files = []
    for package in packages:
        found = package_font_files(package)
        if found is None:
            failures.append(f"{package} is not installed (bash scripts/setup.sh installs it)")
        elif not found:
            failures.append(f"{package} has no font files")
        else:
            files += found
    if not files:
        for f in failures:
            print("FAIL:", f, file=sys.stderr)
        return 1

    # fontconfig with these fonts alone and the system's usual rules.
    with tempfile.TemporaryDirectory() as work:
        conf = os.path.join(work, "fonts.conf")
        with open(conf, "w") as f:
            f.write('<?xml version="1.0"?>\n<!DOCTYPE fontconfig SYSTEM "fonts.dtd">\n<fontconfig>\n')
            for d in sorted({os.path.dirname(p) for p in files}):
                f.write(f"  <dir>{d}</dir>\n")
            f.write('  <include ignore_missing="yes">/etc/fonts/conf.d</include>\n')
            f.write(f"  <cachedir>{work}/cache</cachedir>\n</fontconfig>\n")
        env = dict(os.environ, FONTCONFIG_FILE=conf)
        env.pop("FONTCONFIG_PATH", None)

        def fc(*args):
            return subprocess.run(args, capture_output=True, text=True, env=env, check=True).stdout

        faces = {}  # file -> (family, code points), only the packages' files
        for line in fc("fc-list", "--format", "%{file}\t%{family[0]}\t%{charset}\n").splitlines():
            path, family, charset = line.split("\t")
            if path in files:
                faces[path] = (family, parse_charset(charset))

        def covered_by(points, predicate=lambda family: True):
            return [c for c in sorted(chars if points is None else points)
                    if not any(ord(c) in cs for fam, cs in faces.values() if predicate(fam))]

        # 1. Every character in some face of the packages.
        for c in covered_by(None):
            failures.append(f"no font of {', '.join(packages)} has U+{ord(c):04X} {c!r} (from {chars[c]})")

        # 2. The form's captions in the faces the form asks for.
        for face in FORM_FACES:
            matched = fc("fc-match", "--format", "%{family[0]}", face + ":bold")
            if matched != face:
                failures.append(f"the form's face {face} is not installed (fontconfig gives {matched})")
                continue
            for c in covered_by(form_chars, lambda family: family == face):
                failures.append(f"{face} lacks U+{ord(c):04X} {c!r} of the form (from {form_chars[c]})")

        # 3. The toolkit's default face: proportional, with every character.
        default = fc("fc-match", "--format", "%{file}\t%{family[0]}\t%{spacing}", "sans-serif").split("\t")
        path, family, spacing = default[0], default[1], default[2] if len(default) > 2 else ""
        if spacing == "100":
            failures.append(f"sans-serif is the monospace face {family}")
        if path in faces:
            for c in sorted(chars):
                if ord(c) not in faces[path][1]:
                    failures.append(f"sans-serif ({family}) lacks U+{ord(c):04X} {c!r} (from {chars[c]})")
        else:
            failures.append(f"sans-serif is {path}, not a font of {', '.join(packages)}")

    # The setup script installs the packages for running, not only for tests.
    with open(os.path.join(source, "scripts/setup.sh"), encoding="utf-8") as f:
        running = re.search(r"^packages=\(([^)]*)\)", f.read(), re.M)
    for package in packages:
        if not running or package not in running.group(1).split():
            failures.append(f"scripts/setup.sh does not install {package} for running the program")

    for f in failures:
        print("FAIL:", f, file=sys.stderr)
    non_ascii = "".join(sorted(c for c in chars if ord(c) > 0x7E))
    print(f"{len(chars)} characters ({non_ascii}) against {len(faces)} font files of {', '.join(packages)}")
    print(f"{0 if failures else 1} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
