#!/usr/bin/env python3
"""Runs every command README.md shows, so that the README stays runnable.

Each ```sh block is one shell script, run with bash -e from a scratch directory whose
"build", "examples" and "scripts" lead to the build and source trees. When a ```text block
follows it, the script's standard output must be exactly that text. The set-up commands
(installing packages, configuring and building, the full test run) are left out of their
&&-chains: the tree under test is already built.
"""
import argparse
import os
import re
import signal
import subprocess
import sys
import tempfile

SET_UP = re.compile(r"^(bash scripts/install-deps\.sh|bash scripts/run-tests\.sh|cmake )")


def blocks(markdown):
    """(language, text) of every fenced block, in order."""
    found = []
    for match in re.finditer(r"^```(\w*)\n(.*?)^```$", markdown, re.S | re.M):
        found.append((match.group(1), match.group(2)))
    return found


def without_set_up(script):
    """The script with the set-up parts of each &&-chain removed ("" when nothing is left)."""
    joined = script.replace("\\\n", " ")
    lines = []
    for line in joined.splitlines():
        parts = [p.strip() for p in line.split(" && ")]
        kept = [p for p in parts if not SET_UP.match(p)]
        if kept:
            lines.append(" && ".join(kept))
    return "\n".join(lines)


def run(script, directory, timeout):
    """Runs `script` in its own process group; returns (status, stdout, stderr)."""
    process = subprocess.Popen(["bash", "-e", "-c", script], cwd=directory, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        out, err = process.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        out, err = process.communicate()
        return -1, out, err + "\n(timed out)"
    finally:
        # Background servers a failed script left behind.
        try:
            os.killpg(process.pid, signal.SIGTERM)
        except ProcessLookupError:
            pass
    return process.returncode, out, err


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--build", required=True)
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()

    with open(os.path.join(args.source, "README.md"), encoding="utf-8") as readme:
        found = blocks(readme.read())
    failures = 0
    ran = 0
    with tempfile.TemporaryDirectory(prefix="readme-") as directory:
        os.symlink(os.path.abspath(args.build), os.path.join(directory, "build"))
        for name in ("examples", "scripts"):
            os.symlink(os.path.abspath(os.path.join(args.source, name)), os.path.join(directory, name))
        for index, (language, text) in enumerate(found):
            if language != "sh":
                continue
            script = without_set_up(text)
            if not script:
                continue
            expected = None
            if index + 1 < len(found) and found[index + 1][0] == "text":
                expected = found[index + 1][1]
            status, out, err = run(script, directory, args.timeout)
            ran += 1
            if status != 0:
                failures += 1
                print(f"FAILED (status {status}):\n{script}\n--- standard error:\n{err}", file=sys.stderr)
            elif expected is not None and out != expected:
                failures += 1
                print(f"FAILED (output differs):\n{script}\n--- expected:\n{expected}--- got:\n{out}",
                      file=sys.stderr)
    if ran == 0:
        print("README.md shows no command", file=sys.stderr)
        return 1
    print(f"{ran} README commands run, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
