"""The SQLite extension through Python's sqlite3 module (Debian's python3):
worked examples, every amount type, NULLs, the failures with the converter's
messages, an index and a generated column on the functions, and every
amount text of the generator beside valutrix-convert's results.

    /usr/bin/python3 tests/sql/test_sqlite.py EXTENSION CONVERT TEXTS [COUNT]

EXTENSION is the built valutrix.so (the path without ".so" is loaded, as
`.load` does); CONVERT the valutrix-convert to compare with; TEXTS the
amount-texts generator; COUNT texts per direction.
"""
import os
import sqlite3
import subprocess
import sys
import unittest

EXTENSION, CONVERT, TEXTS = sys.argv[1:4]
COUNT = int(sys.argv[4]) if len(sys.argv) > 4 else 20000


def connect():
    db = sqlite3.connect(":memory:")
    db.enable_load_extension(True)
    db.load_extension(os.path.splitext(os.path.abspath(EXTENSION))[0])
    db.enable_load_extension(False)
    return db


def one(db, query, *args):
    return db.execute(query, args).fetchone()[0]


class Conversions(unittest.TestCase):
    def setUp(self):
        self.db = connect()

    def test_worked_examples(self):
        # amount, source, target, legal, legacy, differs
        cases = [
            ("10000", "ITL", "EUR", "5.16", "5.16", 0),
            ("-1000", "ITL", "EUR", "-0.52", "-0.52", 0),
            ("968.135", "ITL", "EUR", "0.50", "0.5", 0),
            ("9.68135", "ITL", "EUR", "0.01", "0", 1),  # the legacy binary half rounds to even
            ("-0.0001", "ITL", "EUR", "0.00", "0", 0),
            ("123456789012345678", "ITL", "EUR", "63760110424861.04", "63760110424861", 1),
            ("1e20", "ITL", "EUR", "51645689908948648.69", "5.16456899089486E16", 1),
            ("50", "EUR", "ITL", "96814", "96814", 0),
            ("150", "EUR", "ITL", "290441", "290440", 1),
            ("-0.52", "eur", "itl", "-1007", "-1007", 0),
        ]
        for amount, source, target, legal, legacy, differs in cases:
            with self.subTest(amount=amount, source=source):
                row = self.db.execute(
                    "SELECT valutrix_convert(?1, ?2, ?3), valutrix_legacy(?1, ?2, ?3),"
                    " valutrix_differs(?1, ?2, ?3)", (amount, source, target)).fetchone()
                self.assertEqual(row, (legal, legacy, differs))

    def test_amount_types(self):
        # INTEGER as its digits; REAL as its shortest text (0.1 is 0.1, not
        # 0.1000000000000000055511151231257827); TEXT exactly, every digit.
        cases = [
            (10000, "ITL", "EUR", "5.16"),
            (-9223372036854775808, "EUR", "ITL", None),  # beyond the range
            (9.68135, "ITL", "EUR", "0.01"),
            (0.1, "EUR", "ITL", "194"),
            (1e20, "ITL", "EUR", "51645689908948648.69"),
            (2.5e-7, "EUR", "ITL", "0"),
            ("9.68134999999999999999", "ITL", "EUR", "0.00"),
            (" 10000", "ITL", "EUR", "5.16"),
        ]
        for amount, source, target, legal in cases:
            with self.subTest(amount=amount):
                if legal is None:
                    with self.assertRaisesRegex(sqlite3.OperationalError, "outside the range"):
                        one(self.db, "SELECT valutrix_convert(?, ?, ?)", amount, source, target)
                else:
                    self.assertEqual(one(self.db, "SELECT valutrix_convert(?, ?, ?)",
                                         amount, source, target), legal)
        # A REAL's text is the shortest that gives the double back, not the
        # decimal digits of its binary value: 29.04405 lire is exactly 1.5
        # cents, and the double nearest it is 29.04404999999999859...
        self.assertEqual(one(self.db, "SELECT valutrix_convert(29.04405, 'ITL', 'EUR')"), "0.02")
        self.assertEqual(one(self.db, "SELECT valutrix_convert('29.04404999999999859', 'ITL', 'EUR')"), "0.01")

    def test_currencies(self):
        # The worked examples of the currencies: amount, source, target,
        # the options after them, the legal result.
        cases = [
            ("100", "BGN", "EUR", (), "51.13"),
            ("1.70", "BGN", "EUR", (), "0.87"),
            ("2000", "BGN", "EUR", (), "1022.58"),
            ("2000", "bgn", "eur", ("up",), "1022.59"),
            ("-2000", "BGN", "EUR", ("up",), "-1022.59"),
            ("1000", "BEF", "ITL", (), "47999"),
            ("1000", "BEF", "ITL", ("half-up", -1, 3), "47998"),
            ("1000", "DEM", "ITL", (), "989999"),
            ("1.23456", "EUR", "PTE", (), "247.51"),
            (100, "BGN", "EUR", ("half-up", 4), "51.1292"),
            (1000, "EUR", "BGN", ("half-up", 0), "1956"),
        ]
        for amount, source, target, options, legal in cases:
            with self.subTest(amount=amount, source=source, target=target, options=options):
                marks = ", ?" * len(options)
                self.assertEqual(one(self.db, "SELECT valutrix_convert(?, ?, ?%s)" % marks,
                                     amount, source, target, *options), legal)
        for query, message in [
            ("SELECT valutrix_legacy(100, 'BGN', 'EUR')",
             "the legacy results exist only between ITL and EUR, not from BGN to EUR"),
            ("SELECT valutrix_convert(100, 'BGN', 'EUR', 'half-up', -1, 3)",
             "euro_decimals applies only between two national currencies, not from BGN to EUR"),
            ("SELECT valutrix_convert('1e30', 'BGN', 'EUR')",
             "'1e30' is outside the range of the legal conversion (at most 1.80E17 BGN)"),
            ("SELECT valutrix_convert(1, 'USD', 'EUR')",
             "unknown currency code 'USD'; the codes are ATS, BEF, DEM, ESP, FIM, FRF, IEP, ITL, LUF, "
             "NLG, PTE, GRD, SIT, CYP, MTL, SKK, EEK, LVL, LTL, HRK, BGN, EUR, in any letter case"),
        ]:
            with self.subTest(query=query):
                with self.assertRaises(sqlite3.OperationalError) as caught:
                    one(self.db, query)
                self.assertEqual(str(caught.exception), message)

    def test_options_by_position(self):
        self.assertEqual(one(self.db, "SELECT valutrix_convert(10000, 'ITL', 'EUR', 'half-up')"), "5.16")
        self.assertEqual(one(self.db, "SELECT valutrix_convert(10000, 'ITL', 'EUR', 'half-up', -1)"), "5.16")
        self.assertEqual(one(self.db, "SELECT valutrix_convert(10000, 'ITL', 'EUR', 'half-up', -1, -1)"), "5.16")

    def test_nulls(self):
        for query in [
            "SELECT valutrix_convert(NULL, 'ITL', 'EUR')",
            "SELECT valutrix_convert(1, NULL, 'EUR')",
            "SELECT valutrix_convert(1, 'ITL', NULL)",
            "SELECT valutrix_convert(1, 'ITL', 'EUR', NULL)",
            "SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', NULL)",
            "SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', -1, NULL)",
            "SELECT valutrix_legacy(NULL, 'EUR', 'ITL')",
            "SELECT valutrix_differs(1, 'ITL', NULL)",
        ]:
            with self.subTest(query=query):
                self.assertIsNone(one(self.db, query))

    def test_failures(self):
        cases = [
            ("SELECT valutrix_convert('abc', 'ITL', 'EUR')", "'abc' is not a valid floating point value."),
            ("SELECT valutrix_convert('', 'ITL', 'EUR')", "'' is not a valid floating point value."),
            ("SELECT valutrix_convert('10000,5', 'ITL', 'EUR')", "'10000,5' is not a valid floating point value."),
            ("SELECT valutrix_legacy('abc', 'EUR', 'ITL')", "Could not convert variant of type (String) into type (Double)"),
            ("SELECT valutrix_convert('1e21', 'ITL', 'EUR')",
             "'1e21' is outside the range of the legal conversion (at most 1.78E20 lire)"),
            ("SELECT valutrix_legacy(1e20, 'EUR', 'ITL')", "Invalid floating point operation."),
            ("SELECT valutrix_legacy('1e400', 'EUR', 'ITL')", "Floating point overflow."),
            ("SELECT valutrix_differs('1e16', 'EUR', 'ITL')", "Invalid floating point operation."),
            ("SELECT valutrix_convert(x'3130', 'ITL', 'EUR')", "an amount is INTEGER, REAL or TEXT, not a BLOB"),
            ("SELECT valutrix_convert(1, 'XYZ', 'EUR')", "unknown currency code 'XYZ'; the codes are "),
            ("SELECT valutrix_convert(1, 'ITL', 'a much longer text than a code')",
             "unknown currency code 'a much longer text than a code'"),
            ("SELECT valutrix_convert(1, 'ITL', 'itl')", "the source and the target currency are the same: ITL"),
            ("SELECT valutrix_convert(1, 'ITL', 'EUR', 'down')", "rounding must be 'half-up' or 'up', not 'down'"),
            ("SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', 10)",
             "decimals must be from 0 to 9, or -1 for the target currency's own, not 10"),
            ("SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', 1.5)",
             "decimals must be from 0 to 9, or -1 for the target currency's own, not 1.5"),
            ("SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', -1, 2)",
             "euro_decimals must be from 3 to 9, or -1 for an exact euro amount, not 2"),
            ("SELECT valutrix_convert(1, 'ITL', 'EUR', 'half-up', -1, 3)",
             "euro_decimals applies only between two national currencies, not from ITL to EUR"),
            ("SELECT valutrix_convert(1, 'ITL')", "wrong number of arguments to function valutrix_convert()"),
            ("SELECT valutrix_legacy(1, 'ITL', 'EUR', 'up')", "wrong number of arguments to function valutrix_legacy()"),
        ]
        for query, message in cases:
            with self.subTest(query=query):
                with self.assertRaises(sqlite3.OperationalError) as caught:
                    one(self.db, query)
                self.assertTrue(str(caught.exception).startswith(message), str(caught.exception))

    def test_a_failing_row_ends_the_statement(self):
        self.db.execute("CREATE TABLE prices (lire, euro)")
        self.db.executemany("INSERT INTO prices (lire) VALUES (?)", [("10000",), ("abc",), ("20000",)])
        with self.assertRaisesRegex(sqlite3.OperationalError, "'abc' is not"):
            self.db.execute("UPDATE prices SET euro = valutrix_convert(lire, 'ITL', 'EUR')")
        self.assertEqual(one(self.db, "SELECT count(euro) FROM prices"), 0)


class InSchema(unittest.TestCase):
    """Deterministic and innocuous: usable in an index and a generated
    column, with the schema untrusted."""

    def setUp(self):
        self.db = connect()
        self.db.execute("PRAGMA trusted_schema = OFF")
        self.db.execute("CREATE TABLE ledger (id INTEGER PRIMARY KEY, lire TEXT,"
                        " euro TEXT GENERATED ALWAYS AS (valutrix_convert(lire, 'ITL', 'EUR')) VIRTUAL)")
        self.db.execute("CREATE INDEX ledger_differs ON ledger (valutrix_differs(lire, 'ITL', 'EUR'))")
        self.db.executemany("INSERT INTO ledger (lire) VALUES (?)",
                            [(str(n * 1000003 + 7),) for n in range(2000)] +
                            [("100000000000000000",), ("123456789012345678",)])

    def test_index_on_an_expression(self):
        query = "SELECT id, lire FROM ledger WHERE valutrix_differs(lire, 'ITL', 'EUR') = 1 ORDER BY id"
        plan = " ".join(row[3] for row in self.db.execute("EXPLAIN QUERY PLAN " + query))
        self.assertIn("USING INDEX ledger_differs", plan)
        self.assertEqual(self.db.execute(query).fetchall(),
                         [(2001, "100000000000000000"), (2002, "123456789012345678")])

    def test_generated_column(self):
        self.assertEqual(self.db.execute("SELECT euro FROM ledger WHERE id IN (1, 2, 2002) ORDER BY id").fetchall(),
                         [("0.00",), ("516.46",), ("63760110424861.04",)])

    def test_index_keeps_step_with_updates(self):
        self.db.execute("UPDATE ledger SET lire = '1e17' WHERE id = 1")
        self.assertEqual(one(self.db, "SELECT count(*) FROM ledger WHERE valutrix_differs(lire, 'ITL', 'EUR') = 1"), 3)
        self.assertEqual(one(self.db, "PRAGMA integrity_check"), "ok")


class BesideTheConverter(unittest.TestCase):
    """Every text of the generator, as TEXT, through SQL and through
    valutrix-convert (C locale, mark '.'): the same results, the same
    messages, the same verdicts."""

    def compare(self, direction, source, target, modes=("legacy", "legal", "audit"), options=(), cli=()):
        texts = subprocess.run([TEXTS, direction, "--mark", ".", "--count", str(COUNT)],
                               check=True, capture_output=True).stdout
        # A text with a NUL or not in UTF-8 cannot be a TEXT value as it is;
        # the converter reads a line without its carriage returns, and so the
        # text is passed without it.
        lines = [t.rstrip(b"\r").decode() for t in texts.split(b"\n")[:-1]
                 if b"\0" not in t and self.utf8(t)]
        data = "".join(line + "\n" for line in lines).encode()
        db = connect()
        functions = {"legacy": "valutrix_legacy", "legal": "valutrix_convert", "audit": "valutrix_differs"}
        counts = {"failing": 0, "differing": 0}
        for mode, mode_options in [("legacy", []), ("legal", ["--legal"]), ("audit", ["--audit"])]:
            if mode not in modes:
                continue
            run = subprocess.run([CONVERT, "--from", source, "--to", target, *cli, *mode_options],
                                 input=data, capture_output=True,
                                 env={**os.environ, "LC_ALL": "C"})
            out = run.stdout.decode().split("\n")[:-1]
            messages = {}
            for line in run.stderr.decode().split("\n"):
                prefix = "valutrix-convert: line "
                if line.startswith(prefix):
                    number, message = line[len(prefix):].split(": ", 1)
                    messages[int(number)] = message
            self.assertEqual(len(out), len(lines))
            query = "SELECT %s(?, '%s', '%s'%s)" % (functions[mode], source, target,
                                                   "".join(", %r" % o for o in options) if mode == "legal" else "")
            mismatches = []
            for n, (text, want) in enumerate(zip(lines, out), start=1):
                try:
                    got = db.execute(query, (text,)).fetchone()[0]
                    if mode == "audit":
                        got_line = want.split("\t")[2] if want else None
                        ok = got_line == ("differs" if got else "same")
                        counts["differing"] += got
                    else:
                        ok = got == want
                except sqlite3.OperationalError as e:
                    ok = want == "" and str(e) == messages.get(n)
                    counts["failing"] += mode == "legal"
                    got = "error: %s" % e
                if not ok:
                    mismatches.append((n, text, got, want, messages.get(n)))
            self.assertEqual(mismatches[:10], [], "%d mismatches (%s)" % (len(mismatches), mode))
        print("%s: %d texts, %d failing, %d differing" % (direction, len(lines), counts["failing"],
                                                          counts["differing"]), file=sys.stderr)
        if "audit" in modes:
            self.assertGreater(counts["differing"], 0)
        # A good share of the texts convert (the generator aims many beyond
        # the range, and at unreadable forms, on purpose).
        self.assertGreater(len(lines) - counts["failing"], len(lines) // 3)

    @staticmethod
    def utf8(text):
        try:
            text.decode()
            return True
        except UnicodeDecodeError:
            return False

    def test_lire_to_euro(self):
        self.compare("--to-euro", "ITL", "EUR")

    def test_euro_to_lire(self):
        self.compare("--to-lire", "EUR", "ITL")

    def test_other_currencies(self):
        # From and to the euro, the rule for pay, other decimals, and
        # through the euro, exact and rounded.
        for direction, source, target, options, cli in [
            ("--to-euro", "BGN", "EUR", (), ()),
            ("--to-euro", "BGN", "EUR", ("up",), ("--rounding", "up")),
            ("--to-lire", "EUR", "BGN", ("half-up", 4), ("--decimals", "4")),
            ("--to-euro", "BEF", "ITL", (), ()),
            ("--to-euro", "DEM", "ITL", ("half-up", -1, 3), ("--euro-decimals", "3")),
            ("--to-euro", "PTE", "CYP", ("up", -1, 6), ("--rounding", "up", "--euro-decimals", "6")),
        ]:
            with self.subTest(source=source, target=target, options=options):
                self.compare(direction, source, target, ("legal",), options, cli)


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"])
