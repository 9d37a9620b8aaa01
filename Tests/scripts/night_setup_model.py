#!/usr/bin/env python3
"""Independent model of the evening's night-job rules.

  night_setup_model.py beds=B ammo=A dwellers=D1,D2,... changes=I:JOB,...

A dweller word is a name with optional marks after colons: "kid" (a child),
"parent" (the parent of the shelter's child), "wounded" (cannot scavenge or
guard). JOB is a job number: 0 floor, 1 bed, 2 guard, 3 armed guard,
4 scavenge. ammo=0 means the shelter holds no ammunition at all.

Prints, for the opening (step 0) and after every change (step 1, 2...):
  stepN.jobs=J0,J1,...           each dweller's job
  stepN.beds=T0,T1,...           each bed button's text: "key" or "key#n/b"
                                 ("-" when no bed text was written)
  stepN.armed=E0,E1,...          1 when the armed-guard button is enabled
  stepN.scavenger=I              the chosen scavenger (-1: none)
  stepN.guards=G                 dwellers set to guard without a weapon
"""
import sys

FLOOR, BED, GUARD, ARMED, SCAVENGE = range(5)
OWN = "UI/Scavenge/ButtonSleepInBed"
WITH_PARENT = "UI/Scavenge/ButtonSleepWithParent"
WITH_CHILD = "UI/Scavenge/ButtonSleepWithChild"


class Shelter:
    def __init__(self, beds, ammo, words):
        self.beds = beds
        self.ammo = ammo
        self.kid_of = []
        self.kid = []
        self.parent = []
        self.blocked = []
        for word in words:
            marks = word.split(':')[1:]
            self.kid.append('kid' in marks)
            self.parent.append('parent' in marks)
            self.blocked.append('wounded' in marks or 'kid' in marks)
        n = len(words)
        self.job = [FLOOR] * n
        self.text = ['-'] * n
        self.scav_on = [not b for b in self.blocked]
        self.bed_on = [beds > 0] * n
        self.armed_on = [not b and ammo > 0 for b in self.blocked]
        self.ammo_closed = [False] * n
        self.order = list(range(n))
        self.scavenger = -1
        self.guards = 0

    def open(self):
        scavenger, given = -1, 0
        for i in range(len(self.job)):
            job = None
            if self.scav_on[i] and scavenger < 0:
                job, scavenger = SCAVENGE, i
            if given < self.beds and i != scavenger:
                job = BED
                self.text[i] = '%s#%d/%d' % (OWN, given + 1, self.beds)
                given += 1
            else:
                self.text[i] = OWN
            self.job[i] = FLOOR if job is None else job
        if scavenger >= 0:
            self.scavenger_rule(scavenger)
        self.commit()

    def commit(self):
        self.guards = sum(1 for j in self.job if j == GUARD)

    def scavenger_rule(self, k):
        taken = sum(1 for j in self.job if j == BED)
        if k >= 0 and self.job[k] == SCAVENGE and self.scav_on[k]:
            for i, j in enumerate(self.job):
                if i != k and j == SCAVENGE:
                    if taken < self.beds:
                        self.job[i] = BED
                        taken += 1
                    else:
                        self.job[i] = FLOOR
        self.scavenger = -1
        for i, j in enumerate(self.job):
            if j == SCAVENGE and self.scav_on[i]:
                self.scavenger = i

    def change(self, k, job):
        if self.job[k] == job:
            return
        self.job[k] = job
        self.changed(k)

    def changed(self, k):
        self.order = [i for i in self.order if i != k] + [k]
        self.scavenger_rule(k)
        self.bed_rule(k)
        self.ammo_rule(k)
        self.commit()

    def bed_rule(self, k):
        self.commit()
        kids = [i for i, c in enumerate(self.kid) if c]
        parents = [i for i, p in enumerate(self.parent) if p and not self.kid[i]]
        kid = kids[-1] if kids else -1
        parent = parents[-1] if parents and kids else -1
        kid_pos = self.order.index(kid) if kid >= 0 else -1
        parent_pos = self.order.index(parent) if parent >= 0 else -1
        kid_bed = kid >= 0 and self.job[kid] == BED
        parent_bed = parent >= 0 and self.job[parent] == BED
        taken = sum(1 for j in self.job if j == BED) - (1 if kid_bed and parent_bed else 0)
        number, shared = 0, None
        for m in self.order[:len(self.job)]:
            if taken > self.beds and m != k and self.job[m] == BED:
                # Moving him to the floor is a job change of its own.
                self.job[m] = FLOOR
                self.changed(m)
                return
            if self.bed_on[m] and self.job[m] == BED:
                sharing = kid_bed and parent_bed and m in (kid, parent)
                if sharing and shared is not None:
                    slot = shared
                else:
                    slot, number = number, number + 1
                    if sharing:
                        shared = slot
                key = OWN
                if m == kid and parent_bed and parent_pos < kid_pos:
                    key = WITH_PARENT
                elif m == parent and kid_bed and kid_pos < parent_pos:
                    key = WITH_CHILD
                self.text[m] = '%s#%d/%d' % (key, slot + 1, self.beds)
            else:
                key = OWN
                if m == kid and parent_bed:
                    key = WITH_PARENT
                elif m == parent and kid_bed:
                    key = WITH_CHILD
                self.text[m] = key

    def ammo_rule(self, k):
        self.commit()
        if self.ammo == 0:
            return
        remaining = self.ammo - sum(1 for j in self.job if j == ARMED)
        for m in reversed(self.order):
            if remaining >= 0:
                break
            if self.job[m] == ARMED:
                self.job[m] = FLOOR
                remaining += 1
        for i in range(len(self.job)):
            if self.blocked[i]:
                continue
            if remaining < 1:
                if self.job[i] != ARMED and self.armed_on[i]:
                    self.armed_on[i] = False
                    self.ammo_closed[i] = True
            elif self.ammo_closed[i]:
                self.armed_on[i] = True
                self.ammo_closed[i] = False

    def report(self, step):
        print('step%d.jobs=%s' % (step, ','.join(str(j) for j in self.job)))
        print('step%d.beds=%s' % (step, ','.join(self.text)))
        print('step%d.armed=%s' % (step, ','.join('1' if a else '0' for a in self.armed_on)))
        print('step%d.scavenger=%d' % (step, self.scavenger))
        print('step%d.guards=%d' % (step, self.guards))


def main(argv):
    args = dict(a.split('=', 1) for a in argv)
    shelter = Shelter(int(args['beds']), int(args['ammo']), args['dwellers'].split(','))
    shelter.open()
    shelter.report(0)
    changes = [c for c in args.get('changes', '').split(',') if c]
    for step, change in enumerate(changes, 1):
        who, job = change.split(':')
        shelter.change(int(who), int(job))
        shelter.report(step)


if __name__ == '__main__':
    main(sys.argv[1:])
