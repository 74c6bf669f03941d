#!/usr/bin/env python3
"""Reads an iCalendar file with the icalendar library and prints what a
calendar program would take from it, as one JSON object: the calendar's
description and, for each event, its UID, start and end (seconds since 1970,
UTC), summary and description. Exit status 3 when the library is missing."""
import json
import sys

try:
    import icalendar
except ImportError:
    sys.exit(3)

with open(sys.argv[1], "rb") as stream:
    calendar = icalendar.Calendar.from_ical(stream.read())

events = []
for event in calendar.walk("VEVENT"):
    start = event.decoded("DTSTART")
    end = event.decoded("DTEND")
    if start.tzinfo is None or end.tzinfo is None or start.utcoffset().total_seconds() != 0:
        sys.exit("times not in UTC: %s" % event.get("UID"))
    events.append({
        "uid": str(event.get("UID")),
        "start": int(start.timestamp()),
        "end": int(end.timestamp()),
        "summary": str(event.get("SUMMARY")),
        "description": str(event.get("DESCRIPTION")),
        "stamp": int(event.decoded("DTSTAMP").timestamp()),
    })
print(json.dumps({"description": str(calendar.get("X-WR-CALDESC", "")), "events": events}))
