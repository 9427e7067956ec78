#!/usr/bin/env python3
"""Records the bytes a caller receives in a real call, for the README's picture.

    docs/screens/capture_call.py BUILD_BIN_DIR OUT.ans
    ansilove -c 80 -o docs/screens/caller.png OUT.ans

It makes a demo BBS with `bbshost init`, starts `bbshost serve --charset cp437`
on a free port of 127.0.0.1, calls it as a CP437 terminal program would,
waits for the prompt, presses Q, and writes what arrived after the door's form
feed (the screen clear before the banner) with the telnet commands taken out.
"""
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import time

bin_dir, out_path = sys.argv[1], sys.argv[2]
board = tempfile.mkdtemp(prefix="arks-screen-")
subprocess.run([bin_dir + "/bbshost", "init", board], check=True, stdout=subprocess.DEVNULL)
server = subprocess.Popen([bin_dir + "/bbshost", "serve", board, "--listen", "127.0.0.1:0",
                           "--charset", "cp437", "DEMO.ZIP"], stdout=subprocess.PIPE, text=True)
try:
    port = int(re.search(r":(\d+)", server.stdout.readline()).group(1))
    caller = socket.create_connection(("127.0.0.1", port))
    received = b""
    deadline = time.time() + 30
    while b"(D/R/C/T/V/G/E/?/Q): " not in received and time.time() < deadline:
        if select.select([caller], [], [], 0.5)[0]:
            chunk = caller.recv(65536)
            if not chunk:
                break
            received += chunk
    caller.sendall(b"Q")
    caller.close()
finally:
    server.terminate()
    server.wait()
screen = received[received.rfind(b"\x0c") + 1:]
screen = re.sub(rb"\xff[\xfb-\xfe].|\xff\xfa.*?\xff\xf0", b"", screen, flags=re.S)
with open(out_path, "wb") as out:
    out.write(screen)
