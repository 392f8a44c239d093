#!/usr/bin/env python3
"""A run history of ten years for the time sheet's benchmarks.

usage: makehistory.py FILE [--per-day N] [--seed S] [--names "A|B|..."] [--timew DIR]

Runs of 15 to 120 minutes (3 to 20 with more than ten a day) on the working
days of 2017 to 2026, now and then a change by hand; the minutes before and
after each line add up per project as the program writes them. With
--timew, the same runs (the lines "Zeitnahme") go into a Timewarrior database
in DIR as well, one interval a run tagged with its project, in the data files
of one month each that Timewarrior keeps. Prints the number of lines.
"""
import argparse, collections, datetime, os, random

parser = argparse.ArgumentParser()
parser.add_argument("path")
parser.add_argument("--per-day", type=int, default=10)
parser.add_argument("--seed", type=int, default=2026)
parser.add_argument("--names", default='Müller & Söhne|Bau; Phase 2|Schulz "Nord"|Verwaltung|'
                    "Kasse|Lager Ost")
parser.add_argument("--timew")
args = parser.parse_args()

names = args.names.split("|")
months = collections.defaultdict(list)
rnd = random.Random(args.seed)
booked = [0] * len(names)
out = ["\ufeffBeginn;Ende;Art;Zeile;Projekt;Minuten gezählt;vorher;nachher;"
       "Arbeitseinheit;Summenrundung\r\n"]


def field(name):
    return '"' + name.replace('"', '""') + '"' if any(c in name for c in ';"\r\n') else name


day = datetime.date(2017, 1, 2)
while day < datetime.date(2027, 1, 1):
    if day.weekday() < 5:
        minute = 7 * 60 + rnd.randrange(60)
        for _ in range(args.per_day):
            row = rnd.randrange(len(names))
            length = rnd.randrange(15, 121) if args.per_day <= 10 else rnd.randrange(3, 21)
            begin = datetime.datetime.combine(day, datetime.time()) + datetime.timedelta(minutes=minute)
            end = begin + datetime.timedelta(minutes=length)
            minute += length + rnd.randrange(10)
            kind, counted, before = "Zeitnahme", length, booked[row]
            if rnd.randrange(40) == 0:
                kind, counted, end = "Änderung", 0, begin
                after = max(0, before - rnd.randrange(60))
            else:
                after = before + (length + 14) // 15 * 15
            booked[row] = after
            if kind == "Zeitnahme":
                months[begin.strftime("%Y-%m")].append('inc %s - %s # "%s"\n' % (
                    begin.strftime("%Y%m%dT%H%M%SZ"), end.strftime("%Y%m%dT%H%M%SZ"),
                    names[row].replace('"', '\\"')))
            out.append("%s;%s;%s;%d;%s;%d;%d;%d;15;60\r\n" % (
                begin.strftime("%Y-%m-%d %H:%M"), end.strftime("%Y-%m-%d %H:%M"), kind,
                row + 1, field(names[row]), counted, before, after))
    day += datetime.timedelta(days=1)
with open(args.path, "w", encoding="utf-8", newline="") as f:
    f.write("".join(out))
if args.timew:
    os.makedirs(os.path.join(args.timew, "data"))
    open(os.path.join(args.timew, "timewarrior.cfg"), "w").close()
    for month, lines in months.items():
        with open(os.path.join(args.timew, "data", month + ".data"), "w", encoding="utf-8") as f:
            f.write("".join(lines))
print(len(out) - 1)
