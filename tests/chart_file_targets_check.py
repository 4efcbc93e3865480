#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# kalmira-calc --chart=FILE over every kind of thing FILE can name: which
# are written (exit 0, a well-formed SVG, the file's mode kept, a link left
# a link), which are refused (exit 1, one German Fehler line naming the file
# and why, the thing as it was, nothing left beside it), and "-" for
# standard output. Run as root, the cases that depend on the user run as
# the user nobody (setpriv), where root could otherwise do what a user
# cannot: enter a locked folder, write another user's file; run as a user,
# they run as that user. Names of
# 255 bytes and paths of 4096 are Linux's limits (NAME_MAX, PATH_MAX).
# Usage: chart_file_targets_check.py KALMIRA_CALC WORK_FOLDER
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

calc, work = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
root = os.geteuid() == 0
NOBODY = 65534
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def run(path, as_user=False, cwd=None):
    command = [calc, "--dist=binomial", f"--chart={path}"]
    if as_user and root:
        command = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *command]
    return subprocess.run(command, capture_output=True, cwd=cwd or work)


def svg(data):
    try:
        return ET.fromstring(data).tag == "{http://www.w3.org/2000/svg}svg"
    except ET.ParseError:
        return False


def listing(folder):
    out = {}
    for name in os.listdir(folder):
        status = os.lstat(os.path.join(folder, name))
        out[name] = (stat.S_IFMT(status.st_mode), status.st_ino)
    return out


def refusal(path, reason):
    return f"Fehler: Die Datei \u201e{path}\u201c kann nicht geschrieben werden: {reason}.\n".encode()


def write(path, text=b"alt\n", mode=0o644, owner=None):
    with open(path, "wb") as f:
        f.write(text)
    os.chmod(path, mode)
    if owner is not None:
        os.chown(path, owner, owner)


# Each case: a name, what it makes in its folder (the path to write, and
# the file that gets the SVG or None if refused), the reason of the refusal,
# the mode the written file has afterwards, whether it needs root to be made,
# and whether it runs as the user nobody.
def regular(d):
    write(f"{d}/alt.svg")
    return f"{d}/alt.svg", f"{d}/alt.svg"


def private(d):
    write(f"{d}/privat.svg", mode=0o600)
    return f"{d}/privat.svg", f"{d}/privat.svg"


def missing(d):
    return f"{d}/neu.svg", f"{d}/neu.svg"


def link_to_file(d):
    os.mkdir(f"{d}/ziel")
    write(f"{d}/ziel/alt.svg", mode=0o640)
    os.symlink("ziel/alt.svg", f"{d}/link.svg")
    return f"{d}/link.svg", f"{d}/ziel/alt.svg"


def dangling_link(d):
    os.symlink("neu.svg", f"{d}/link.svg")
    return f"{d}/link.svg", f"{d}/neu.svg"


def device(d):
    # A private copy of /dev/null: as root the program would otherwise have
    # replaced the system's own with --chart=/dev/null.
    os.mknod(f"{d}/null", stat.S_IFCHR | 0o666, os.makedev(1, 3))
    return f"{d}/null", None


def read_only(d):
    write(f"{d}/fest.svg", mode=0o444)
    return f"{d}/fest.svg", None


def others_file(d):
    write(f"{d}/fremd.svg", mode=0o644, owner=0)
    return f"{d}/fremd.svg", None


def locked_folder(d):
    os.mkdir(f"{d}/zu", 0o600)
    if root:
        os.chown(f"{d}/zu", NOBODY, NOBODY)
    return f"{d}/zu/x.svg", None


def link_loop(d):
    os.symlink("b.svg", f"{d}/a.svg")
    os.symlink("a.svg", f"{d}/b.svg")
    return f"{d}/a.svg", None


def name_255(d):
    return f"{d}/{'n' * 251}.svg", f"{d}/{'n' * 251}.svg"


def name_300(d):
    return f"{d}/{'n' * 296}.svg", None


def long_path(d):
    path = d
    while len(path) <= 4096:
        path += "/" + "o" * 200
    return path + "/x.svg", None


CASES = [
    ("a regular file", regular, None, 0o644, False, False),
    ("a private file 0600", private, None, 0o600, False, False),
    ("a new file", missing, None, 0o644, False, False),
    ("a link to a file", link_to_file, None, 0o640, False, False),
    ("a link naming no file yet", dangling_link, None, 0o644, False, False),
    ("a character device", device, "keine gewöhnliche Datei", None, True, False),
    ("a file 0444", read_only, "schreibgeschützt", None, False, False),
    ("a file 0444, as a user", read_only, "schreibgeschützt", None, False, True),
    ("another user's file 0644", others_file, "Zugriff verweigert", None, True, True),
    ("a folder without x", locked_folder, "Zugriff verweigert", None, False, True),
    ("links in a circle", link_loop, "symbolische Verknüpfungen im Kreis", None, False, False),
    ("a name of 255 bytes", name_255, None, 0o644, False, False),
    ("a name of 300 bytes", name_300, "Name zu lang", None, False, False),
    ("a path over 4096 bytes", long_path, "Name zu lang", None, False, False),
    ("a folder", lambda d: (os.mkdir(f"{d}/ordner"), (f"{d}/ordner", None))[1], "ein Ordner", None, False,
     False),
]

os.umask(0o022)
# The user's cases need folders the user can reach: the work folder may lie
# below one only root may enter (/root, in a fresh system).
user_work = tempfile.mkdtemp(prefix="kalmira-chart-targets-") if root else work
os.chmod(user_work, 0o755)
for number, (name, make, reason, mode, needs_root, as_user) in enumerate(CASES):
    if needs_root and not root:
        print(f"skipped (needs root): {name}")
        continue
    folder = os.path.join(user_work if as_user else work, f"case{number}")
    os.mkdir(folder)
    if as_user and root:
        os.chown(folder, NOBODY, NOBODY)
    path, written = make(folder)
    before = listing(folder)
    r = run(path, as_user=as_user)
    if reason is None:
        check(r.returncode == 0, f"{name}: exit 0, got {r.returncode} {r.stdout!r}")
        check(r.stdout == b"", f"{name}: nothing on standard output, got {r.stdout!r}")
        check(os.path.isfile(written), f"{name}: {written} written")
        if os.path.isfile(written):
            with open(written, "rb") as f:
                check(svg(f.read()), f"{name}: an SVG in {written}")
            check(stat.S_IMODE(os.stat(written).st_mode) == mode,
                  f"{name}: mode {oct(mode)}, got {oct(os.stat(written).st_mode)}")
        if os.path.islink(path):
            check(os.path.realpath(path) == os.path.realpath(written), f"{name}: the link names the same file")
        # Only the file itself new, if it was not there.
        after = listing(folder)
        new = set(after) - set(before)
        check(new <= {os.path.basename(written)}, f"{name}: nothing beside it, found {new}")
    else:
        check(r.returncode == 1, f"{name}: exit 1, got {r.returncode}")
        check(r.stdout == refusal(path, reason), f"{name}: the message, got {r.stdout!r}")
        check(listing(folder) == before, f"{name}: the folder as it was")
        if os.path.isfile(path):
            with open(path, "rb") as f:
                check(f.read() == b"alt\n", f"{name}: the file as it was")
    os.chmod(folder, 0o700)
    for inner in os.listdir(folder):
        if os.path.isdir(os.path.join(folder, inner)) and not os.path.islink(os.path.join(folder, inner)):
            os.chmod(os.path.join(folder, inner), 0o700)
    shutil.rmtree(folder)

if user_work != work:
    shutil.rmtree(user_work)

# "-": the SVG alone on standard output, nothing written.
r = subprocess.run([calc, "--dist=binomial", "--interval=10:14", "--chart=-"], capture_output=True, cwd=work)
check(r.returncode == 0, f"-: exit 0, got {r.returncode}")
check(svg(r.stdout), f"-: an SVG on standard output, got {r.stdout[:80]!r}")
check(os.listdir(work) == [], f"-: nothing written, found {os.listdir(work)}")
r = subprocess.run([calc, "--dist=binomial", "--table=0:2", "--chart=-"], capture_output=True, cwd=work)
check(r.returncode == 2, f"- with --table: a usage error, got {r.returncode}")

for f in failures:
    print("FAIL:", f)
print(f"{len(failures)} failures")
sys.exit(1 if failures else 0)
