#!/usr/bin/env python3
"""Independent model of the particle emitter's draws, from the description of
the random generators (L: x = x*214013 + 2531011 on word 0, u from x before
the step; P: a multiply-with-carry step on words 1 and 2, z = 36969*(z & 0xFFFF)
+ (z >> 16), w = 18000*(w & 0xFFFF) + (w >> 16), then L's step on each; S as
L on word 3; u = (value >> 16) / 65536) and of the world-space emitter:

  birth += interval; life = lifeMult*(minLife + lifeRange*L)
  MWC step -> z1, w1; bits = ((z1 << 16) + w1) & mask
  point = boxMax*(1-u) + boxMin*u with ux = z1>>16, uy = w1>>16, uz from S
  P stepped with L's step; vx, vy from the upper halves of P's words, P
  stepped again; vz from S; v = minVel + u*velRange
  position = (1-t)*prev(point) + t*cur(point) (translation matrices here),
  velocity unchanged by a translation; pre-advance with the axis scale a:
  p += age*(v + a*age/2), v += a*age; age -= interval; t += 1/n

  particle_emitter_model.py W0 W1 W2 W3 W4 N INTERVAL PREVBIRTH MINLIFE LIFERANGE
      MINVEL(3) VELRANGE(3) BOX(3) PREVPOS(3) CURPOS(3) MASK
prints one line per particle: birth death bits px py pz vx vy vz, then the
final five words.
"""
import struct
import sys

M32 = 0xFFFFFFFF


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def lcg(x):
    return (x * 214013 + 2531011) & M32


def frac(x):
    return f32((x >> 16) / 65536.0)


def main():
    a = sys.argv[1:]
    words = [int(v) & M32 for v in a[0:5]]
    n = int(a[5])
    interval, birth, min_life, life_range = (float(v) for v in a[6:10])
    min_vel = [float(v) for v in a[10:13]]
    vel_range = [float(v) for v in a[13:16]]
    box = [float(v) for v in a[16:19]]
    prev = [float(v) for v in a[19:22]]
    cur = [float(v) for v in a[22:25]]
    mask = int(a[25], 0)
    t = 1.0 / n
    age = (n - 1) * interval
    for _ in range(n):
        birth = f32(birth + interval)
        u = frac(words[0]); words[0] = lcg(words[0])
        life = f32(1.0 * (min_life + life_range * u))
        words[1] = (36969 * (words[1] & 0xFFFF) + (words[1] >> 16)) & M32
        words[2] = (18000 * (words[2] & 0xFFFF) + (words[2] >> 16)) & M32
        z1, w1 = words[1], words[2]
        bits = (((z1 << 16) + w1) & M32) & mask
        us = [frac(z1), frac(w1), frac(words[3])]
        words[3] = lcg(words[3])
        words[1], words[2] = lcg(words[1]), lcg(words[2])
        point = [box[i] * (1 - us[i]) + (-box[i]) * us[i] for i in range(3)]
        vu = [frac(words[1]), frac(words[2])]
        words[1], words[2] = lcg(words[1]), lcg(words[2])
        vu.append(frac(words[3])); words[3] = lcg(words[3])
        vel = [min_vel[i] + vu[i] * vel_range[i] for i in range(3)]
        pos = [(1 - t) * (point[i] + prev[i]) + t * (point[i] + cur[i]) for i in range(3)]
        pos = [pos[i] + age * (vel[i] + 0.5 * 1.0 * age) for i in range(3)]
        vel = [vel[i] + 1.0 * age for i in range(3)]
        print("%.9g %.9g %u %.7g %.7g %.7g %.7g %.7g %.7g" % (birth, birth + life, bits, *pos, *vel))
        age -= interval
        t += 1.0 / n
    print(" ".join(str(w) for w in words))


if __name__ == "__main__":
    main()
