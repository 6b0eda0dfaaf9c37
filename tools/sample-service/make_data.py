#!/usr/bin/env python3
"""Writes the sample service's data/ folder: one centre, its members, event types, a day's events with
entries, PBs, centre records and three accounts, all agreeing on names, age groups, genders, heat types
and member numbers. Edit the tables here and run it again rather than editing the JSON by hand."""
import json, os

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
CENTRE_GUID = "c3a1e2f0-5b7d-4c21-9a0e-1f2d3c4b5a60"
CENTRE_NAME = "Harbour Vale Athletics Centre"
CLUBS = [("5c000000-0000-4000-8000-000000000001", "Harbour Vale AC"),
         ("5c000000-0000-4000-8000-000000000002", "Northfield Harriers")]
ZERO = "00000000-0000-0000-0000-000000000000"

# shortName, guid, unit, category, improvement, order, subCategory
EVENT_TYPES = [
    ("100m", "e1000000-0000-4000-8000-000000000001", "m.s", "running", "Down", "1", "Sprint"),
    ("Long Jump", "e1000000-0000-4000-8000-000000000002", "m", "jumping", "Up", "2", "Horizontal"),
    ("Shot Put", "e1000000-0000-4000-8000-000000000003", "m", "throwing", "Up", "3", "Throw"),
    ("High Jump", "e1000000-0000-4000-8000-000000000004", "m", "jumping", "Up", "4", "Vertical"),
]
TYPE = {t[0]: t for t in EVENT_TYPES}
AGES = ["9", "10", "11", "12"]
GENDERS = ["M", "F"]
FIRST = {"M": ["Arlo", "Bram", "Cian", "Dario", "Emeka", "Finn", "Gus", "Hal", "Ivo", "Jonah",
               "Kofi", "Luca", "Milo", "Niall", "Omar", "Pavel", "Quinn", "Rafe", "Sami", "Theo"],
         "F": ["Ada", "Bea", "Cora", "Dilys", "Esme", "Fern", "Gwen", "Hana", "Iris", "Jude",
               "Kaia", "Lena", "Maya", "Nell", "Orla", "Pia", "Rosa", "Saoirse", "Tove", "Zoë"]}
SURNAMES = ["Ashby", "Brennan", "Castell", "Dunmore", "Ellery", "Fairlie", "Garrow", "Holt", "Imrie",
            "Jessop", "Kerr", "Lowther", "Marsh", "Nairn", "O'Dwyer", "Pryce", "Quayle", "Rusk", "Strand",
            "Tennant", "Upton", "Vance", "Wray", "Yeats", "Ziegler", "Abbott", "Birch", "Croft", "Drake",
            "Easton", "Forde", "Gale", "Hurst", "Ives", "Joyce", "Keane", "Lyle", "Moss", "Noble", "Orr"]

def member_guid(number):
    return "6d000000-0000-4000-8000-%012d" % number

members = []
n = 0
for age in AGES:
    for gender in GENDERS:
        for i in range(5):
            number = 101 + n
            club = CLUBS[n % 2]
            members.append({
                "memberGuid": member_guid(number), "memberID": str(number),
                "firstname": FIRST[gender][sum(1 for m in members if m["gender"] == gender)],
                "surname": SURNAMES[n], "ageGroup": age, "gender": gender, "club": club[1],
                "SchoolGuid": club[0], "rfid": "" if n % 4 == 3 else "E200%08d" % number,
                "status": "Active", "usestatus": "Active",
                # The service fills in its own address; two members have no portrait.
                "memberportrait": "" if n in (7, 30) else "$BASE$portraits/%s.png" % member_guid(number),
            })
            n += 1

def of(age, gender):
    return [m for m in members if m["ageGroup"] == age and m["gender"] == gender]

# eventType, heatType, age, gender, time
SCHEDULE = [
    ("100m", "Heat_A", "10", "M", "09:30"), ("100m", "Heat_A", "10", "F", "09:40"),
    ("100m", "Final", "12", "M", "11:15"), ("Long Jump", "Heat", "11", "F", "10:00"),
    ("Long Jump", "Heat", "9", "M", "10:20"), ("Shot Put", "Heat", "12", "F", "10:45"),
    ("High Jump", "Final", "11", "M", "11:30"), ("High Jump", "Final", "9", "F", "12:00"),
]
events, entries = [], {}
for k, (etype, heat, age, gender, time) in enumerate(SCHEDULE, start=1):
    guid = "e7000000-0000-4000-8000-%012d" % k
    t = TYPE[etype]
    field = t[3] != "running"
    group = of(age, gender)
    events.append({"age": age, "eventGuid": guid, "eventType": etype, "heatType": heat, "gender": gender,
                   "uom": t[2], "UseRounding": "NO", "EventViewOrder": t[5],
                   "hasRaceSetup": "NO" if field else "YES", "setupLaneCount": "0" if field else "5",
                   "memberCount": str(len(group)), "eventTime": time,
                   "eventInfo": "%s %s %s%s" % (etype, heat.replace("_", " "), age, gender)})
    rows = []
    for j, m in enumerate(group):
        rows.append({"eventType": etype, "eventGuid": guid,
                     # One entry of the first event already holds a result on the service.
                     "eventResult": "00:14.62" if (k == 1 and j == 0) else "",
                     "eventResultGuid": "e5000000-0000-4000-8000-%04d%08d" % (k, int(m["memberID"])),
                     "firstname": m["firstname"], "memberGuid": m["memberGuid"],
                     "membershipNumber": m["memberID"], "surname": m["surname"], "heattype": heat,
                     "ispb": "", "seasonBest": "", "improvement": t[4], "raceInfo": "",
                     "raceNumber": "" if field else "1", "racePlace": "0",
                     "laneNumber": "0" if field else str(j + 1), "timingType": "Manual", "raceTime": "",
                     "heatNumber": "1", "comments": "", "location": CENTRE_NAME, "handicapSetup": "",
                     "ObjectId": "", "EventGuid": guid, "MemberGuid": m["memberGuid"], "WaveId": "",
                     "TimeHC": "", "DistHC": "", "HCResult": ""})
    entries[guid] = rows

# An entry list of an event that is not on the day's schedule (moved to another day on the service): its
# replies carry no event type, event GUID or improvement, and one entrant is not a member of the centre.
OFF_SCHEDULE_GUID = "e7000000-0000-4000-8000-000000000099"
UNKNOWN_MEMBER = "6d000000-0000-4000-8000-000000009999"
entries[OFF_SCHEDULE_GUID] = [
    {"eventResultGuid": "e5000000-0000-4000-8000-009900000101", "firstname": members[0]["firstname"],
     "memberGuid": members[0]["memberGuid"], "membershipNumber": members[0]["memberID"],
     "surname": members[0]["surname"], "heattype": "Heat", "eventResult": ""},
    {"eventResultGuid": "e5000000-0000-4000-8000-009900009999", "firstname": "Visiting",
     "memberGuid": UNKNOWN_MEMBER, "membershipNumber": "9999", "surname": "Athlete", "heattype": "Heat",
     "eventResult": ""},
]

def time_text(seconds):
    minutes = int(seconds) // 60
    return "%02d:%05.2f" % (minutes, seconds - 60 * minutes)

# Centre records per event type, age group and gender; a base value that improves with age.
BASE = {"100m": 15.8, "Long Jump": 3.10, "Shot Put": 5.20, "High Jump": 1.05}
STEP = {"100m": -0.55, "Long Jump": 0.22, "Shot Put": 0.65, "High Jump": 0.06}
crs = []
for etype, t in TYPE.items():
    for age in AGES:
        for gender in GENDERS:
            if etype == "Shot Put" and age == "9":
                continue  # no shot put record for the youngest yet
            v = round(BASE[etype] + STEP[etype] * AGES.index(age) + (0.1 if gender == "F" and etype == "100m" else 0), 2)
            crs.append({"eventName": etype, "record": "%g" % v,
                        "recordStr": time_text(v) if t[2] == "m.s" else "%05.2f" % v,
                        "unitofmeasure": t[2], "gender": gender, "age": age})

# PBs for the entrants of the day's events, somewhat short of the centre record.
pbs = []
for (etype, heat, age, gender, _), _ev in zip(SCHEDULE, events):
    t = TYPE[etype]
    for j, m in enumerate(of(age, gender)):
        if j == 4:
            continue  # the last of each group has no PB in this event
        cr = BASE[etype] + STEP[etype] * AGES.index(age)
        v = round(cr + 0.4 + 0.15 * j, 2) if t[4] == "Down" else round(cr * (0.8 + 0.03 * j), 2)
        pbs.append({"memberID": m["memberID"], "memberGuid": m["memberGuid"],
                    "resultValue": time_text(v) if t[2] == "m.s" else "%05.2f" % v,
                    "unitofmeasure": t[2], "eventName": etype})

def access(rows):
    return [{"eventTypeGuid": TYPE[e][1], "shortName": e, "ageGroup": a, "gender": g} for e, a, g in rows]

# Each reply keeps its keys in the order the service sends them; the access array sits mid-object.
users = {
    "official": {"username": "official", "centreGuid": CENTRE_GUID, "centreName": CENTRE_NAME,
                 "clubAccessGuid": ZERO,
                 "userEventAccess": access([("100m", "10", "M"), ("100m", "10", "F"), ("Long Jump", "11", "F"),
                                            ("High Jump", "11", "M"), ("Shot Put", "12", "F")]),
                 "AllowCalendarAPI": "YES", "AccessLevel": "MobileUser", "CentrePin": "4821"},
    "superuser": {"username": "superuser", "centreGuid": CENTRE_GUID, "centreName": CENTRE_NAME,
                  "clubAccessGuid": ZERO, "userEventAccess": [], "AllowCalendarAPI": "YES",
                  "AccessLevel": "Centre SuperUser", "CentrePin": "7305"},
    "spectator": {"username": "spectator", "centreGuid": CENTRE_GUID, "centreName": CENTRE_NAME,
                  "clubAccessGuid": CLUBS[1][0], "userEventAccess": [], "AllowCalendarAPI": "Yes",
                  "AccessLevel": "Parent", "CentrePin": ""},
}
service = {"centreGuid": CENTRE_GUID, "accounts": [
    {"username": "official", "password": "lane&7+wind=0%", "reply": "users/official.json"},
    {"username": "superuser", "password": "Höhe 2 m", "reply": "users/superuser.json"},
    {"username": "spectator", "password": "stands", "reply": "users/spectator.json"},
]}

def write(name, value):
    path = os.path.join(DATA, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(value, f, ensure_ascii=False, indent=1)
        f.write("\n")

for old in os.listdir(os.path.join(DATA, "entries")) if os.path.isdir(os.path.join(DATA, "entries")) else []:
    os.remove(os.path.join(DATA, "entries", old))
write("service.json", service)
write("eventtypes.json", [{"shortName": t[0], "eventTypeGuid": t[1], "unitOfMeasure": t[2],
                           "eventTypeCategory": t[3], "improvement": t[4], "viewOrder": t[5],
                           "useStatus": "Active", "subCategory": t[6]} for t in EVENT_TYPES])
write("members.json", members)
write("events.json", events)
write("centrerecords.json", crs)
write("pbs.json", pbs)
for guid, rows in entries.items():
    write("entries/%s.json" % guid, rows)
for name, user in users.items():
    write("users/%s.json" % name, user)
