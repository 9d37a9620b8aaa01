#!/usr/bin/env python3
"""Independent model of the system memory pool: one block of SIZE bytes cut
into chunks in address order, best-fit allocation (an exact fit is taken at
once, otherwise the free chunk with the smallest surplus, the first of equal
surpluses; the new chunk is cut from its front), release merging with free
neighbours. It writes a random trace of operations and prints the pool's
dump after it, line by line.

  sysmempool_model.py SEED OPERATIONS SIZE ALIGNMENT TRACE_FILE

TRACE_FILE lines: "A <bytes>" allocate (the n-th successful allocation is
chunk n, counted from 0; a failed one prints "A <bytes> -" instead),
"F <n>" finish loading chunk n, "R <n>" release chunk n, "D" dump.
"""
import random
import sys


class Pool:
    def __init__(self, size, alignment):
        self.size = size
        self.alignment = alignment
        # [offset, size, free, loading] in address order.
        self.chunks = [[0, size, True, False]]

    def allocate(self, n):
        a = self.alignment
        n = (n + a - 1) // a * a
        best = None
        for c in self.chunks:
            if not c[2]:
                continue
            if c[1] == n:
                c[2] = False
                c[3] = True
                return c
            if c[1] > n and (best is None or c[1] - n < best[1] - n):
                best = c
        if best is None:
            return None
        chunk = [best[0], n, False, True]
        self.chunks.insert(self.chunks.index(best), chunk)
        best[0] += n
        best[1] -= n
        return chunk

    def release(self, chunk):
        i = next(k for k, c in enumerate(self.chunks) if c is chunk)
        prev = self.chunks[i - 1] if i > 0 else None
        nxt = self.chunks[i + 1] if i + 1 < len(self.chunks) else None
        if prev is not None and prev[2]:
            prev[1] += chunk[1]
            del self.chunks[i]
            if nxt is not None and nxt[2]:
                prev[1] += nxt[1]
                self.chunks.remove(nxt)
        elif nxt is not None and nxt[2]:
            nxt[0] -= chunk[1]
            nxt[1] += chunk[1]
            del self.chunks[i]
        else:
            chunk[2] = True

    def dump(self):
        lines = ["Dump of memory pool of size %d and alignment %d" % (self.size, self.alignment)]
        high = 0
        index = 0
        for c in self.chunks:
            if c[2]:
                continue
            lines.append("Chunk: %06d    start: %08d, length: %08d, loading: %d [%s]"
                         % (index, c[0], c[1], 1 if c[3] else 0, ""))
            index += 1
            high = max(high, c[0] + c[1])
        lines.append("High watermark: %u" % high)
        return lines


def main():
    seed, operations, size, alignment = (int(x) for x in sys.argv[1:5])
    rng = random.Random(seed)
    pool = Pool(size, alignment)
    live = {}
    loading = []
    count = 0
    trace = []
    for step in range(operations):
        r = rng.random()
        if r < 0.4:
            n = rng.choice([rng.randint(1, 64), rng.randint(1, 4096), rng.randint(1, size // 8)])
            chunk = pool.allocate(n)
            if chunk is None:
                trace.append("A %d -" % n)
            else:
                trace.append("A %d" % n)
                live[count] = chunk
                loading.append(count)
                count += 1
        elif r < 0.7 and loading:
            k = loading.pop(rng.randrange(len(loading)))
            live[k][3] = False
            trace.append("F %d" % k)
        else:
            done = [k for k in live if k not in loading]
            if done:
                k = rng.choice(sorted(done))
                pool.release(live.pop(k))
                trace.append("R %d" % k)
        if step % 1000 == 999:
            trace.append("D")
            print("\n".join(pool.dump()))
    with open(sys.argv[5], "w") as f:
        f.write("\n".join(trace) + "\n")


if __name__ == "__main__":
    main()
