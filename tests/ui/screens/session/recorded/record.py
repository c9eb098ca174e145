#!/usr/bin/env python3
"""Records a program's output on a real pseudo-terminal, read by read, so a test can replay it
in the pieces the terminal delivered. Each line of the result is one read, in base64.

    record.py OUT COLUMNS ROWS 'KEYS' -- PROGRAM ARGS...

KEYS: what is typed, with the pauses between: items separated by '|'; an item 'sleep:S' waits S
seconds, 'KEY*N' sends KEY N times, one write each;
anything else is sent after Python unescaping (\\x1b, \\r ...)."""
import base64, re, fcntl, os, pty, select, struct, sys, termios, time

def main():
    out, columns, rows, keys = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), sys.argv[4]
    program = sys.argv[sys.argv.index('--') + 1:]
    pid, fd = pty.fork()
    if pid == 0:
        os.environ['TERM'] = 'xterm-256color'
        os.environ['LANG'] = 'C.UTF-8'
        os.execvp(program[0], program)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
    chunks = []

    def drain(seconds):
        end = time.time() + seconds
        while True:
            left = end - time.time()
            if left <= 0:
                return True
            ready, _, _ = select.select([fd], [], [], left)
            if ready:
                try:
                    data = os.read(fd, 4096)
                except OSError:
                    return False
                if not data:
                    return False
                chunks.append(data)

    drain(1.0)
    for item in keys.split('|'):
        if item.startswith('sleep:'):
            drain(float(item[6:]))
        elif item:
            # 'KEY*N': the key N times, each its own write.
            key, _, times = item.rpartition('*') if re.fullmatch(r'.+\*\d+', item) else (item, '', '1')
            for _ in range(int(times)):
                os.write(fd, key.encode().decode('unicode_escape').encode('latin-1'))
                drain(0.06)
    drain(1.5)
    try:
        os.kill(pid, 9)
    except OSError:
        pass
    with open(out, 'w') as f:
        for chunk in chunks:
            f.write(base64.b64encode(chunk).decode() + '\n')

main()
