#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes examples/data/daily_flow.csv, a synthetic daily river-flow record.

   /usr/bin/python3 tools/make_daily_record.py > examples/data/daily_flow.csv

Thirty water years, 1981-10-01 to 2011-09-30, of daily mean flow (m^3/s):
a seasonal base flow with a wet winter, and storms arriving at random whose
peaks recede exponentially; each year's largest flow then follows a law
close to Gumbel's.  Gaps as real gauges have them: a few days missing here
and there (empty fields), a gauge out of service for months in 1990 and
again in 2003, and the record starting in October.  The numbers come from
Python's Mersenne Twister with a fixed seed, so the file is the same on
every run; nothing is measured.
"""
import datetime
import math
import random

def main():
    rng = random.Random(20270101)
    day = datetime.date(1981, 10, 1)
    end = datetime.date(2011, 10, 1)
    storm = 0.0
    print("date,flow")
    while day < end:
        doy = day.timetuple().tm_yday
        base = 40.0 + 25.0 * math.cos(2 * math.pi * (doy - 20) / 365.25)
        storm *= 0.8
        if rng.random() < 0.06:
            storm += rng.expovariate(1 / 90.0)
        flow = base + storm + rng.gauss(0, 2)
        out_of_service = (datetime.date(1990, 2, 10) <= day < datetime.date(1990, 8, 1) or
                          datetime.date(2003, 11, 5) <= day < datetime.date(2004, 1, 20))
        if out_of_service:
            day += datetime.timedelta(days=1)
            continue
        value = "" if rng.random() < 0.01 else "%.1f" % max(flow, 0.0)
        print("%s,%s" % (day.isoformat(), value))
        day += datetime.timedelta(days=1)

if __name__ == "__main__":
    main()
