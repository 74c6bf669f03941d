#!/usr/bin/python3
"""The planetary hour in force at an instant, as an almanac gives it.

    e2e_almanac.py LATITUDE LONGITUDE ZONE [UNIX_SECONDS]

Sunrise and sunset from PyEphem (the Sun's upper limb on the horizon, 34'
of refraction, as almanacs give them), independently of Nivor and its
engine. The planetary day runs from sunrise to sunrise and takes the
weekday of its sunrise on the clock of ZONE; its 12 day hours divide sunrise
to sunset, its 12 night hours sunset to the next sunrise; the first hour is
the weekday's ruler and the others follow in the Chaldean order.

Prints "RULER MINUTES": the ruler, then the minutes from the instant to the
nearer end of its hour (a small figure means that an engine whose sunrise
differs by a minute may rightly give the neighbouring hour).
"""
import datetime
import math
import sys
import zoneinfo

import ephem

CHALDEAN = ["Saturn", "Jupiter", "Mars", "Sun", "Venus", "Mercury", "Moon"]
# Python's weekday(): Monday is 0.
DAY_RULER = ["Moon", "Mars", "Mercury", "Jupiter", "Venus", "Saturn", "Sun"]


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    latitude, longitude, zone = argv[1], argv[2], zoneinfo.ZoneInfo(argv[3])
    instant = float(argv[4]) if len(argv) == 5 else datetime.datetime.now().timestamp()
    now = ephem.Date(datetime.datetime.fromtimestamp(instant, datetime.timezone.utc)
                     .replace(tzinfo=None))

    place = ephem.Observer()
    place.lat, place.lon = latitude, longitude
    place.elevation = 0
    place.pressure = 0
    place.horizon = "-0:34"
    place.date = now
    sun = ephem.Sun()
    rise = place.previous_rising(sun)
    set_ = place.previous_setting(sun)
    if rise > set_:  # day hours: sunrise to sunset
        start, end = rise, place.next_setting(sun)
        day_start, first_hour = rise, 0
    else:  # night hours: sunset to the next sunrise, of the day that rose before
        start, end = set_, place.next_rising(sun)
        place.date = set_
        day_start, first_hour = place.previous_rising(sun), 12
    length = (end - start) / 12
    index = min(11, int((now - start) / length))
    weekday = ephem.Date(day_start).datetime().replace(
        tzinfo=datetime.timezone.utc).astimezone(zone).weekday()
    first = CHALDEAN.index(DAY_RULER[weekday])
    ruler = CHALDEAN[(first + first_hour + index) % 7]
    hour_start = start + index * length
    margin = min(now - hour_start, hour_start + length - now) * 24 * 60
    print(f"{ruler} {math.floor(margin * 10) / 10}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
