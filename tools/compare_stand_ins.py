#!/usr/bin/env python3
"""Runs two builds of the archiver stand-ins over the same archives and says
where they differ: standard output, standard error, exit status and the
files each run leaves (extracted members, the archive after an add).

    tools/compare_stand_ins.py OLD_BIN NEW_BIN [--mutants N] [--seed S] PATH...

Each PATH is an archive or a folder of them (read to any depth). Besides the
archives themselves, N mutated copies (default 300) are made from those that
look like archives (ZIP, LZH or ARC by their first bytes), with a fixed seed: a few bytes flipped, or the file cut short, or both. Every
archive goes to every personality (pkunzip, pkzip, pak, ice) for each of its
operations: the listings, the test, an extraction of the members the listing
shows (all at once, and the first alone) and of a name that is not there,
and for pkzip, pak and ice the add of a file to a copy of the archive.
Exits 0 when every run of the two builds is the same to the byte.
"""

import argparse
import hashlib
import os
import random
import re
import signal
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

LIST = {"pkunzip": [["-v"], ["-vn"]], "pkzip": [["-v"]], "pak": [["v"], ["l"]], "ice": [["l"]]}
TEST = {"pkunzip": "-t", "pak": "t", "ice": "t"}
EXTRACT = {"pkunzip": "-x", "pak": "e", "ice": "x"}
ADD = {"pkzip": "-u", "pak": "a", "ice": "a"}
# A file's stamp for the add, so that both builds store the same one.
STAMP = 946684800  # 2000-01-01


def files_under(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    yield os.path.join(root, name)
        elif os.path.isfile(path):
            yield path


def looks_like_an_archive(data):
    """ZIP, LZH or ARC by its first bytes: the seeds worth mutating."""
    return data[:2] == b"PK" or data[2:4] == b"-l" or data[:1] == b"\x1a" or b"PK\x05\x06" in data


def mutants(seeds, count, seed):
    rng = random.Random(seed)
    seeds = [s for s in seeds if looks_like_an_archive(s[1])]
    out = []
    for i in range(count):
        name, data = seeds[rng.randrange(len(seeds))]
        data = bytearray(data)
        kind = rng.randrange(3)
        if kind != 1 and data:
            for _ in range(rng.randint(1, 8)):
                data[rng.randrange(len(data))] ^= 1 << rng.randrange(8)
        if kind != 0 and data:
            del data[rng.randrange(len(data)):]
        out.append(("M%03d-%s" % (i, name), bytes(data)))
    return out


def snapshot(folder):
    seen = []
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            path = os.path.join(root, name)
            st = os.lstat(path)
            with open(path, "rb") as f:
                digest = hashlib.sha256(f.read()).hexdigest()
            # A stand-in's scratch folder beside the archive has a name of
            # its own each time (one is left when its run is stopped).
            shown = re.sub(r"\.arks-new-[^/]*", ".arks-new-*", os.path.relpath(path, folder))
            seen.append((shown, oct(st.st_mode), digest))
    return seen


# A run still going after this many seconds is stopped, with everything it
# started, and counts as "timed out" (the same in both builds is no
# difference, but it is told).
TIME_LIMIT = 60


def run(bin_dir, program, args, folder):
    p = subprocess.Popen([os.path.join(bin_dir, program)] + args, cwd=folder,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                         env=dict(os.environ, TZ="UTC"), start_new_session=True)
    try:
        out, err = p.communicate(timeout=TIME_LIMIT)
        return out, err, p.returncode
    except subprocess.TimeoutExpired:
        os.killpg(p.pid, signal.SIGKILL)
        out, err = p.communicate()
        return out, err, "timed out"


def listed_names(program, listing):
    """The member names the listing shows (at most five)."""
    lines = listing.decode("latin-1").split("\r\n")
    rules = [i for i, l in enumerate(lines) if l.startswith((" ------", "====", "-----"))]
    if len(rules) < 2:
        return []
    names = []
    for line in lines[rules[0] + 1:rules[1]]:
        fields = line.split()
        if fields:
            names.append(fields[-1] if program == "pkunzip" else fields[0])
    return names[:5]


def cases(name, data, old_bin):
    """(program, args) pairs for one archive, the member names taken from
    the old build's listing."""
    out = []
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        for program, lists in LIST.items():
            for args in lists:
                out.append((program, args + [name]))
        for program, word in TEST.items():
            out.append((program, [word, name]))
        for program, word in EXTRACT.items():
            listing = run(old_bin, program, [LIST[program][0][0], name], folder)[0]
            members = listed_names(program, listing)
            if members:
                out.append((program, [word, name] + members))
                out.append((program, [word, name, members[0]]))
            out.append((program, [word, name, "NOPE.TXT"]))
        for program, word in ADD.items():
            out.append((program, [word, name, "NEW.TXT"]))
    return out


def one_run(bin_dir, name, data, program, args):
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        new_file = os.path.join(folder, "NEW.TXT")
        with open(new_file, "wb") as f:
            f.write(b"a file added to the personal archive\r\n" * 3)
        os.utime(new_file, (STAMP, STAMP))
        os.utime(os.path.join(folder, name), (STAMP, STAMP))
        out, err, status = run(bin_dir, program, args, folder)
        # Messages name the archive by its host path, in a folder of its own
        # for each run.
        place = folder.encode()
        return out.replace(place, b"<DIR>"), err.replace(place, b"<DIR>"), status, snapshot(folder)


def compare(job):
    old_bin, new_bin, name, data, program, args = job
    old = one_run(old_bin, name, data, program, args)
    new = one_run(new_bin, name, data, program, args)
    # What the run came to: done (status 0), and files written besides the
    # two every run starts with.
    outcome = (old[2] == 0, len(old[3]) > 2, old[2] == "timed out")
    if old == new:
        return None, outcome
    what = [k for k, a, b in zip(("stdout", "stderr", "status", "files"), old, new) if a != b]
    return "%s %s: %s differ" % (program, " ".join(args), ", ".join(what)), outcome


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("old_bin")
    parser.add_argument("new_bin")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--mutants", type=int, default=300)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    o = parser.parse_args()
    o.old_bin, o.new_bin = os.path.abspath(o.old_bin), os.path.abspath(o.new_bin)
    seeds = []
    for path in files_under(o.paths):
        with open(path, "rb") as f:
            seeds.append((os.path.basename(path), f.read()))
    archives = seeds + mutants(seeds, o.mutants, o.seed)
    jobs = []
    for name, data in archives:
        for program, args in cases(name, data, o.old_bin):
            jobs.append((o.old_bin, o.new_bin, name, data, program, args))
    # The missing archive, once for every operation.
    for program, args in cases("NOPE.ZIP", b"", o.old_bin):
        jobs.append((o.old_bin, o.new_bin, "PLACE.HLD", b"", program, args))
    with ThreadPoolExecutor(o.jobs) as pool:
        results = list(pool.map(compare, jobs))
    differences = [d for d, _ in results if d]
    done = sum(1 for _, (ok, _, _) in results if ok)
    for job, (_, (_, _, late)) in zip(jobs, results):
        if late:
            print("%s %s: timed out after %d s" % (job[4], " ".join(job[5]), TIME_LIMIT))
    wrote = sum(1 for _, (_, w, _) in results if w)
    for d in differences:
        print(d)
    by_program = {}
    for job in jobs:
        by_program[job[4]] = by_program.get(job[4], 0) + 1
    print("%d archives (%d mutated), %d runs of each build (%s; %d exit 0, %d extracted files): "
          "%d differ" % (len(archives), o.mutants, len(jobs),
                         ", ".join("%s %d" % kv for kv in sorted(by_program.items())), done, wrote,
                         len(differences)))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
