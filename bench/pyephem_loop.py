#!/usr/bin/python3
"""The peer a script writer would pick: PyEphem (python3-ephem) computing, for
every record of a batch input file, what Nivor's batch row holds: the Sun's
and the Moon's tropical longitudes (sign and degree), the Anno count and the
weekday. Reads the bench's moments.csv (M/D/YYYY, H:MM, zone hours west,
longitude and latitude as 93W16 / 44N59) and writes one row a record.

    bench/pyephem_loop.py IN.csv OUT.csv
"""
import math
import sys

import ephem

SIGNS = ["Aries", "Taurus", "Gemini", "Cancer", "Leo", "Virgo", "Libra", "Scorpio",
         "Sagittarius", "Capricorn", "Aquarius", "Pisces"]
DIES = ["Lunae", "Martis", "Mercurii", "Jovis", "Veneris", "Saturni", "Solis"]


def sign(longitude):
    degrees = math.degrees(longitude) % 360.0
    return "%d %s" % (int(degrees % 30), SIGNS[int(degrees // 30)])


def main(source, target):
    with open(source, newline="") as rows, open(target, "w", newline="") as out:
        for row in rows:
            fields = row.strip().split(",")
            month, day, year = (int(x) for x in fields[2].split("/"))
            hour, minute = (int(x) for x in fields[3].split(":"))
            zone = float(fields[4])
            moment = ephem.Date((year, month, day, hour, minute, 0)) + zone * ephem.hour
            sun = ephem.Ecliptic(ephem.Sun(moment), epoch=moment).lon
            moon = ephem.Ecliptic(ephem.Moon(moment), epoch=moment).lon
            anno = year - 1904 - (1 if (month, day) < (3, 20) else 0)
            weekday = DIES[ephem.Date((year, month, day)).datetime().weekday()]
            out.write("%s,%d,%s,%s,%s,\r\n" % (",".join(fields[:7]), anno, sign(sun),
                                                sign(moon), weekday))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
