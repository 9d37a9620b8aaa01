#!/usr/bin/env python3
"""Brute-force model of the entities vicinity monitor: which entities of the
searched groups came near to or went away from the test positions since the
previous calculation. Distances count x and z only; an entity at exactly the
radius is near. Coordinates and radii are integers so that the engine's float
arithmetic is exact.

  vicinity_model.py SEED ENTITIES STEPS

prints, one per line:
  entity INDEX X Y Z GROUPS       the scene, before any step
  init MASK                       Init of the monitor with that group mask
  destroy INDEX                   the entity is destroyed
  pos X Y Z RADIUS                a test position of the next calculation
  calc                            a calculation, followed by
  near INDEX ...                  the entities that changed to near (any order)
  far INDEX ...                   the entities that changed to far (any order)
"""
import random
import sys


def main():
    seed, entity_count, steps = (int(a) for a in sys.argv[1:4])
    rng = random.Random(seed)
    entities = []
    for i in range(entity_count):
        x, z = rng.randint(-190, 190), rng.randint(-190, 190)
        y = rng.randint(-20, 190)
        groups = rng.choice([1, 2, 4, 3, 8])
        entities.append([x, y, z, groups, True])
        print("entity", i, x, y, z, groups)

    mask = rng.choice([1, 2, 3, 0xFF])
    print("init", mask)
    previous_near = []  # in order of the previous calculation's list; order is not compared
    for step in range(steps):
        if step == steps // 2:
            mask = 0
            print("init", mask)
            previous_near = []
        if step == steps // 2 + 1:
            mask = 0xFFFFFFFF
            print("init", mask)
            previous_near = []
        # Now and then an entity goes.
        if rng.random() < 0.3:
            alive = [i for i, e in enumerate(entities) if e[4]]
            if alive:
                victim = rng.choice(alive)
                entities[victim][4] = False
                print("destroy", victim)
        positions = []
        # Every fourth step has no positions: everything near goes far.
        count = 0 if step % 4 == 3 else rng.randint(1, 4)
        for _ in range(count):
            if rng.random() < 0.3 and entity_count:
                # On the circle of an entity: exactly at the radius.
                target = entities[rng.randrange(entity_count)]
                r = rng.randint(3, 40)
                px, pz = (target[0] + r, target[2]) if rng.random() < 0.5 else (target[0], target[2] - r)
            else:
                px, pz, r = rng.randint(-190, 190), rng.randint(-190, 190), rng.randint(5, 60)
            py = rng.randint(-500, 500)
            positions.append((px, py, pz, r))
            print("pos", px, py, pz, r)
        print("calc")
        near = []
        for i, (x, _, z, groups, alive) in enumerate(entities):
            if not alive or not (groups & mask):
                continue
            if any((x - px) ** 2 + (z - pz) ** 2 <= r * r for px, _, pz, r in positions):
                near.append(i)
        changed_near = [i for i in near if i not in previous_near]
        changed_far = [i for i in previous_near if entities[i][4] and i not in near]
        print("near", *changed_near)
        print("far", *changed_far)
        previous_near = near


if __name__ == "__main__":
    main()
