#!/usr/bin/env python3
"""Writes the table benchmark's input: a price list of RECORDS records (default
1,000,000) and 5 columns, ';'-separated as Italian spreadsheets write it,
with quoted text fields that hold ';', and one amount column, "importo",
of whole lire. Beside it, AMOUNTS gets the amount column alone, one a line,
for the line mode.

    make_table.py TABLE AMOUNTS [RECORDS]

The same seed every time, so every run converts the same file (about 60 MB
at a million records).
"""
import random
import sys

ITEMS = ["Pane; 1 kg", "Latte intero; 1 l", "Vino \"rosso\"; 0,75 l", "Caffè; 250 g",
         "Olio d'oliva; 1 l", "Pasta; 500 g", "Zucchero; 1 kg", "Riso; 1 kg"]
NOTES = ["cassa 1; turno A", "cassa 2; turno B", "reso", "sconto; 10%", "", "fattura n. 17"]


def quoted(text):
    return '"' + text.replace('"', '""') + '"'


def main():
    if len(sys.argv) not in (3, 4):
        raise SystemExit(__doc__)
    records = int(sys.argv[3]) if len(sys.argv) == 4 else 1_000_000
    rnd = random.Random(1936)
    with open(sys.argv[1], "w", encoding="utf-8", newline="") as table, \
            open(sys.argv[2], "w", encoding="utf-8", newline="") as amounts:
        table.write("codice;descrizione;importo;data;note\n")
        rows, column = [], []
        for i in range(records):
            amount = str(rnd.randrange(100, 10_000_000))
            day = "199%d-%02d-%02d" % (rnd.randrange(10), rnd.randrange(1, 13), rnd.randrange(1, 29))
            rows.append("A%07d;%s;%s;%s;%s\n" % (i, quoted(rnd.choice(ITEMS)), amount, day,
                                                 quoted(rnd.choice(NOTES))))
            column.append(amount + "\n")
            if len(rows) == 10000:
                table.write("".join(rows))
                amounts.write("".join(column))
                rows, column = [], []
        table.write("".join(rows))
        amounts.write("".join(column))


if __name__ == "__main__":
    main()
