#!/usr/bin/env python3
"""Writes content/Traffic/CarWaypoints.json: the demo city's car lanes.

Six streets (x = -40, 0, 40 running north-south, z = -40, 0, 40 running
east-west), one lane each way driving on the right, in the middle of its half,
between the outer crossings: the street ends beyond them are left to parked
cars. At each crossing a car may go straight on, turn right or turn left,
wherever the street it turns into goes on; at the corners of the city it can
only turn inwards, so no lane ends. A turn runs through the point where its
two lanes meet: a cut straight across from lane to lane would sweep a car's
width into the oncoming lanes and over the cars waiting there.
"""
import json
import os

STREETS = [-40, 0, 40]
# From the middle of the street (8 m wide): the middle of its half. Cars are
# 2.4 m wide; 1.35 m left 0.3 m between oncoming cars, and a car still
# turning out of a crossing swept into the car coming the other way.
LANE = 2.0
CROSSING = 7.0  # from a crossing's centre to where its lanes begin

# Direction: (axis the street runs along, sign, lane offset on the other axis)
# Left-handed, +x right, +z forward: driving +z the right is +x; +x, -z.
DIRS = {"N": ("z", +1, +LANE), "S": ("z", -1, -LANE), "E": ("x", +1, -LANE), "W": ("x", -1, +LANE)}
RIGHT = {"N": "E", "E": "S", "S": "W", "W": "N"}
LEFT = {v: k for k, v in RIGHT.items()}


def street_of(direction, at):
    return ("x%d" % at) if DIRS[direction][0] == "z" else ("z%d" % at)


def point(direction, at, along):
    axis, _, offset = DIRS[direction]
    return [at + offset, 0, along] if axis == "z" else [along, 0, at + offset]


def waypoint(direction, at, crossing, side):
    cross = ("z%d" % crossing) if DIRS[direction][0] == "z" else ("x%d" % crossing)
    return "%s %s %s %s" % (street_of(direction, at), direction, cross, side)


def goes_on(direction, after):
    """A crossing lies beyond `after` driving this way."""
    sign = DIRS[direction][1]
    return any(s * sign > after * sign for s in STREETS)


def main():
    points = {}
    for direction, (_, sign, _) in DIRS.items():
        for at in STREETS:
            crossings = sorted(STREETS, key=lambda c: c * sign)
            for i, c in enumerate(crossings):
                if i > 0:  # reached from the crossing before
                    turns = []
                    if goes_on(direction, c):
                        turns.append(waypoint(direction, at, c, "out"))
                    for turn in (RIGHT[direction], LEFT[direction]):
                        if goes_on(turn, at):
                            corner = waypoint(direction, at, c, "turn " + turn)
                            points[corner] = {"name": corner, "position": point(turn, c, at + DIRS[direction][2]),
                                              "next": [waypoint(turn, c, at, "out")]}
                            turns.append(corner)
                    name = waypoint(direction, at, c, "in")
                    points[name] = {"name": name, "position": point(direction, at, c - CROSSING * sign),
                                    "next": turns}
                if i + 1 < len(crossings):  # leads on to the next one
                    name = waypoint(direction, at, c, "out")
                    points[name] = {"name": name, "position": point(direction, at, c + CROSSING * sign),
                                    "next": [waypoint(direction, at, crossings[i + 1], "in")]}
    for p in points.values():
        assert p["next"], p["name"]
        for n in p["next"]:
            assert n in points, n
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.join(here, "..", "..", "content", "Traffic", "CarWaypoints.json")
    with open(out, "w") as f:
        json.dump({"speedLimit": 40, "waypoints": list(points.values())}, f, indent=1)
        f.write("\n")
    print("%d waypoints" % len(points))


if __name__ == "__main__":
    main()
