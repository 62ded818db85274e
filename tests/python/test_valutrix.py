"""The Python module against valutrix-convert and its own contract: the
types an amount may have and the type of its result, every kind of failure,
wrong arguments, and the sequence call."""

import decimal
import os
import subprocess
import threading
from decimal import Decimal

import pytest

import valutrix

CONVERT = os.environ.get("VALUTRIX_CONVERT")
CASES = os.path.join(os.path.dirname(__file__), "..", "lib", "reference-cases.txt")


def reference_texts():
    with open(CASES, encoding="utf-8") as f:
        return [line.rstrip("\n") for line in f if not line.startswith("#")]


def converter_supports(args):
    result = subprocess.run([CONVERT, *args, "1"], capture_output=True, env={"LC_ALL": "C"})
    return result.returncode == 0


def converter(args, texts, locale="C"):
    """valutrix-convert's results, None for a failed line, and its messages by line."""
    run = subprocess.run([CONVERT, *args], input="".join(t + "\n" for t in texts).encode(),
                         capture_output=True, env={"LC_ALL": locale})
    results = [line or None for line in run.stdout.decode().split("\n")[:-1]]
    messages = {}
    for line in run.stderr.decode().splitlines():
        prefix, _, rest = line.partition(": line ")
        number, _, message = rest.partition(": ")
        messages[int(number) - 1] = message
    return results, messages


# valutrix-convert's options | the request's
PAIRS = [
    (["--to-euro"], dict(source="ITL", target="EUR", mode="legacy")),
    (["--to-lire"], dict(source="EUR", target="ITL", mode="legacy")),
    (["--to-euro", "--legal"], dict(source="ITL", target="EUR")),
    (["--to-lire", "--legal"], dict(source="EUR", target="ITL")),
]
# With the converter's --from and --to, every currency to and from the euro
# and a triangulation, in both rounding rules.
for code in [c.code for c in valutrix.currencies()] + ["EUR"]:
    for target in (["EUR"] if code != "EUR" else []) + (["BGN"] if code not in ("BGN",) else []):
        for rounding in ("half-up", "up"):
            PAIRS.append((["--from", code, "--to", target, "--legal", "--rounding", rounding],
                          dict(source=code, target=target, rounding=rounding)))
PAIRS.append((["--from", "BEF", "--to", "ITL", "--euro-decimals", "3"],
              dict(source="BEF", target="ITL", euro_decimals=3)))


@pytest.mark.skipif(not CONVERT, reason="VALUTRIX_CONVERT names no converter")
@pytest.mark.parametrize("mark,locale", [(".", "C"), (",", "it_IT.UTF-8")])
@pytest.mark.parametrize("args,options", PAIRS, ids=[" ".join(a) for a, _ in PAIRS])
def test_the_results_and_messages_are_the_converters(args, options, mark, locale):
    if not converter_supports(args):
        pytest.skip(f"this valutrix-convert has no {' '.join(args)}")
    texts = [t.replace(".", mark) for t in reference_texts()]
    expected, messages = converter(args, texts, locale)
    conventions = dict(thousands_separator=".", groups_of_three=True) if mark == "," else {}
    request = valutrix.Request(**options, mark=mark, **conventions)
    batch = request.convert_many(texts)
    assert batch.results == expected
    assert {p: e.message for p, e in batch.failures} == messages
    for i, text in enumerate(texts):
        if expected[i] is None:
            with pytest.raises(valutrix.ConversionError) as failure:
                request.convert(text)
            assert str(failure.value) == messages[i]
        else:
            assert request.convert(text) == expected[i]


# The regulation's worked examples, through each type of amount.
WORKED = [
    ("100", "BGN", "EUR", {}, "51.13"),
    ("1.70", "BGN", "EUR", {}, "0.87"),
    ("2000", "BGN", "EUR", {}, "1022.58"),
    ("2000", "BGN", "EUR", {"rounding": "up"}, "1022.59"),
    ("150", "EUR", "ITL", {}, "290441"),
    ("150", "EUR", "ITL", {"mode": "legacy"}, "290440"),
    ("1000", "BEF", "ITL", {}, "47999"),
    ("1000", "DEM", "ITL", {}, "989999"),
    ("1.23456", "EUR", "PTE", {}, "247.51"),
    ("10000", "ITL", "EUR", {}, "5.16"),
    ("-9.68135", "ITL", "EUR", {}, "-0.01"),
]


@pytest.mark.parametrize("text,source,target,options,result", WORKED)
def test_worked_examples_for_str_decimal_and_int(text, source, target, options, result):
    assert valutrix.convert(text, source, target, **options) == result
    assert valutrix.convert(Decimal(text), source, target, **options) == Decimal(result)
    if "." not in text:
        converted = valutrix.convert(int(text), source, target, **options)
        assert isinstance(converted, Decimal) and converted == Decimal(result)
    # A Decimal is written with the request's mark, and its result read back.
    assert valutrix.convert(Decimal(text), source, target, mark=",", **options) == Decimal(result)
    assert valutrix.convert(text.replace(".", ","), source, target, mark=",", **options) == \
        result.replace(".", ",")


def test_a_decimal_keeps_every_digit_and_its_exponent():
    # 9.68135 lire is exactly half a cent; a digit further down decides.
    assert valutrix.convert(Decimal("9.681349999999999999999"), "ITL", "EUR") == Decimal("0.00")
    assert valutrix.convert(Decimal("968135E-5"), "ITL", "EUR") == Decimal("0.01")
    assert valutrix.convert(Decimal("1E+4"), "ITL", "EUR") == Decimal("5.16")
    assert valutrix.convert(Decimal("-0"), "ITL", "EUR") == Decimal("0.00")


def test_a_float_is_refused_unless_its_text_is_asked_for():
    with pytest.raises(TypeError, match="lost the digits"):
        valutrix.convert(1.70, "BGN", "EUR")
    with pytest.raises(TypeError, match="lost the digits"):
        valutrix.convert_many(["1", 1.70], "BGN", "EUR")
    assert valutrix.convert(1.70, "BGN", "EUR", float_as_text=True) == Decimal("0.87")
    # The shortest text that reads back as the same float: 0.30000000000000004.
    assert valutrix.convert(0.1 + 0.2, "BGN", "EUR", float_as_text=True, decimals=9) == \
        valutrix.convert(Decimal("0.30000000000000004"), "BGN", "EUR", decimals=9)
    assert valutrix.convert(1e19, "ITL", "EUR", float_as_text=True) == \
        valutrix.convert(Decimal("1E19"), "ITL", "EUR")


@pytest.mark.parametrize("amount", [b"100", None, True, [100], 1j, object()])
def test_other_types_are_refused(amount):
    with pytest.raises(TypeError, match="an amount is a str, an int or a Decimal"):
        valutrix.convert(amount, "BGN", "EUR")
    with pytest.raises(TypeError):
        valutrix.convert_many(["100", amount], "BGN", "EUR")


FAILURES = [
    # text, request, kind, message
    ("abc", dict(source="ITL", target="EUR"), "amount", "'abc' is not a valid floating point value."),
    ("", dict(source="BGN", target="EUR"), "amount", "'' is not a valid floating point value."),
    ("abc", dict(source="EUR", target="ITL", mode="legacy"), "amount",
     "Could not convert variant of type (String) into type (Double)"),
    ("1e400", dict(source="ITL", target="EUR", mode="legacy"), "floating-point", "Floating point overflow."),
    ("2e20", dict(source="ITL", target="EUR", mode="legacy"), "floating-point",
     "Invalid floating point operation."),
    ("1e400", dict(source="ITL", target="EUR"), "range",
     "'1e400' is outside the range of the legal conversion (at most 1.78E20 lire)"),
    ("1e306", dict(source="EUR", target="ITL"), "range",
     "'1e306' is outside the range of the legal conversion (at most 4.76E15 euro)"),
    ("1E30", dict(source="DEM", target="EUR"), "range",
     "'1E30' is outside the range of the legal conversion (at most 1.80E17 DEM)"),
]


@pytest.mark.parametrize("text,options,kind,message", FAILURES)
def test_every_kind_of_failure_raises_conversion_error(text, options, kind, message):
    with pytest.raises(valutrix.ConversionError) as failure:
        valutrix.convert(text, **options)
    assert isinstance(failure.value, ValueError)
    assert (failure.value.kind, str(failure.value), failure.value.position) == (kind, message, None)
    batch = valutrix.convert_many(["1", text], **options)
    assert batch.results[1] is None
    [(position, error)] = batch.failures
    assert (position, error.position, error.kind, error.message) == (1, 1, kind, message)


@pytest.mark.skipif(not CONVERT, reason="VALUTRIX_CONVERT names no converter")
@pytest.mark.parametrize("args,options", [
    (["--to-euro", "--audit"], dict(source="ITL", target="EUR")),
    (["--to-lire", "--audit"], dict(source="EUR", target="ITL")),
    (["--to-euro", "--audit", "--rounding", "up"], dict(source="ITL", target="EUR", rounding="up")),
])
def test_the_audit_is_the_converters(args, options):
    texts = reference_texts()
    run = subprocess.run([CONVERT, *args], input="".join(t + "\n" for t in texts).encode(),
                         capture_output=True, env={"LC_ALL": "C"})
    lines = run.stdout.decode().split("\n")[:len(texts)]
    request = valutrix.Request(**options)
    compared = 0
    for text, line in zip(texts, lines):
        try:
            got = request.audit(text)
        except valutrix.ConversionError:
            assert line == "", text
            continue
        assert "\t".join([got.legacy, got.legal, "same" if got.same else "differs"]) == line, text
        compared += 1
    assert compared > len(texts) // 2


def test_the_audit_gives_both_results():
    assert valutrix.audit("150", "EUR", "ITL") == ("290440", "290441", False)
    assert valutrix.audit("1936,27", "ITL", "EUR", mark=",") == ("1", "1,00", True)
    assert valutrix.audit(Decimal("150"), "eur", "itl") == (Decimal("290440"), Decimal("290441"), False)
    assert valutrix.audit(10000, "ITL", "EUR", rounding="up") == (Decimal("5.16"), Decimal("5.17"), False)
    with pytest.raises(valutrix.ConversionError) as failure:
        valutrix.audit("1e400", "ITL", "EUR")
    assert (failure.value.kind, failure.value.message) == ("floating-point", "Floating point overflow.")
    with pytest.raises(valutrix.ConversionError) as failure:
        valutrix.audit("x" * 1000, "ITL", "EUR")
    assert failure.value.message == f"'{'x' * 1000}' is not a valid floating point value."
    with pytest.raises(ValueError, match="only between lire"):
        valutrix.audit("100", "BGN", "EUR")


@pytest.mark.parametrize("options,error,match", [
    (dict(source="USD", target="EUR"), ValueError, "unknown currency 'USD'; the codes are ATS, BEF"),
    (dict(source="EUR", target="XEU"), ValueError, "unknown currency 'XEU'"),
    (dict(source="ITLX", target="EUR"), ValueError, "unknown currency"),
    (dict(source=1, target="EUR"), TypeError, "source must be a currency code"),
    (dict(source="EUR", target="EUR"), ValueError, "the same"),
    (dict(source="BGN", target="EUR", mode="legacy"), ValueError, "only between lire"),
    (dict(source="ITL", target="EUR", mode="audit"), ValueError, "mode must be"),
    (dict(source="ITL", target="EUR", rounding="down"), ValueError, "rounding must be"),
    (dict(source="ITL", target="EUR", mode="legacy", rounding="up"), ValueError, "no rounding rule"),
    (dict(source="ITL", target="EUR", decimals=10), ValueError, "decimals must be from 0 to 9"),
    (dict(source="ITL", target="EUR", decimals="2"), TypeError, "decimals must be an int"),
    (dict(source="BGN", target="DEM", euro_decimals=2), ValueError, "euro_decimals must be from 3"),
    (dict(source="BGN", target="EUR", euro_decimals=3), ValueError, "two national currencies"),
    (dict(source="ITL", target="EUR", mark=".."), ValueError, "mark must be one ASCII character"),
    (dict(source="ITL", target="EUR", mark="5"), ValueError, "part of amounts"),
])
def test_bad_requests_are_refused(options, error, match):
    with pytest.raises(error, match=match):
        valutrix.Request(**options)


def test_the_sequence_call_takes_any_sequence_and_keeps_positions():
    request = valutrix.Request("bgn", "eur")
    texts = ["100", "abc", "1.70", "", "2000"]
    expected = ["51.13", None, "0.87", None, "1022.58"]
    for amounts in (texts, tuple(texts), iter(texts), (t for t in texts)):
        batch = request.convert_many(amounts)
        assert batch.results == expected
        assert [(p, e.message) for p, e in batch.failures] == [
            (1, "'abc' is not a valid floating point value."), (3, "'' is not a valid floating point value.")]
    mixed = request.convert_many(["100", Decimal("1.70"), 2000])
    assert mixed.results == ["51.13", Decimal("0.87"), Decimal("1022.58")]
    assert request.convert_many([]) == ([], [])
    # A long text's message is whole.
    long_text = "9" * 5000 + "x"
    [(_, error)] = request.convert_many([long_text]).failures
    assert error.message == f"'{long_text}' is not a valid floating point value."


def test_the_sequence_call_takes_numpy_arrays():
    numpy = pytest.importorskip("numpy")
    request = valutrix.Request("BGN", "EUR")
    for array in (numpy.array(["100", "abc", "1.70"]), numpy.array(["100", "abc", "1.70"], dtype=object)):
        batch = request.convert_many(array)
        assert batch.results == ["51.13", None, "0.87"]
        assert [p for p, _ in batch.failures] == [1]


def test_a_large_sequence_equals_the_single_calls():
    request = valutrix.Request("ITL", "EUR")
    texts = [str(i * 7919 % 1000003) + ("." + str(i % 1000) if i % 3 else "") for i in range(20000)]
    texts[777] = "abc"
    texts[12345] = Decimal("1936.27")
    batch = request.convert_many(texts)
    assert batch.results[:777] == [request.convert(t) for t in texts[:777]]
    assert batch.results[777] is None and batch.results[12345] == Decimal("1.00")
    assert [p for p, _ in batch.failures] == [777]
    assert batch.results[778:12345] == [request.convert(t) for t in texts[778:12345]]


def test_sequence_calls_on_many_threads_get_what_one_thread_gets():
    # The conversions run without the interpreter's lock: threads at once
    # must still each get their own results.
    requests = [valutrix.Request("ITL", "EUR"), valutrix.Request("EUR", "ITL", mode="legacy", mark=",")]
    texts = [str(i * 7919 % 1000003) + ("," + str(i % 100) if i % 3 else "") for i in range(5000)] + ["abc"]
    alone = [r.convert_many(texts) for r in requests]
    got = {}

    def run(k):
        got[k] = [requests[k % 2].convert_many(texts) for _ in range(5)]

    threads = [threading.Thread(target=run, args=(k,)) for k in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for k, batches in got.items():
        for batch in batches:
            assert batch.results == alone[k % 2].results
            assert [(p, e.message) for p, e in batch.failures] == [(p, e.message) for p, e in alone[k % 2].failures]


def test_a_sequence_that_shrinks_while_it_is_read():
    # An amount's text is made by Python code, which may change the list
    # being converted: the items that are left are converted, no more.
    items = []

    class Shrinking(Decimal):
        def __format__(self, format_spec):
            del items[2:]
            return super().__format__(format_spec)

    items[:] = ["100", Shrinking("1.70"), "2000", "3000"]
    batch = valutrix.Request("BGN", "EUR")._request.convert_many(items, lambda a: format(a, "f"))
    assert batch == (["51.13", Decimal("0.87")], [])


def test_the_currency_table():
    table = valutrix.currencies()
    assert len(table) == 21
    by_code = {c.code: c for c in table}
    assert by_code["BGN"].rate == Decimal("1.95583") and by_code["BGN"].decimals == 2
    assert str(by_code["MTL"].rate) == "0.429300"
    assert by_code["ITL"].decimals == 0 and by_code["ITL"].name == "Italian lira"
    assert by_code["HRK"].first_day.isoformat() == "2023-01-01"


def test_the_version_is_the_librarys():
    assert valutrix.__version__ == os.environ.get("VALUTRIX_VERSION", valutrix.__version__)
    assert valutrix.__version__.count(".") == 2


AMOUNT_TEXTS = os.environ.get("VALUTRIX_AMOUNT_TEXTS")


def generated_texts(direction, mark, count):
    # Bytes of both UTF-8 and Latin-1 among them: each byte a character.
    run = subprocess.run([AMOUNT_TEXTS, direction, "--mark", mark, "--count", str(count)],
                         capture_output=True, check=True)
    return run.stdout.decode("latin-1").split("\n")[:-1]


def same_batches(array_batch, list_batch):
    """The array path's Batch against the list path's: equal results (None
    as "" in a 'U' array) and equal failures, position, kind and message."""
    results = array_batch.results
    if not isinstance(results, list):
        assert results.dtype.kind == "U" and results.shape == (len(list_batch.results),)
        assert results.dtype.itemsize // 4 == max([len(r) for r in list_batch.results if r] or [1])
        results = [r or None for r in results.tolist()]
    assert results == list_batch.results
    assert [(p, e.position, e.kind, e.message) for p, e in array_batch.failures] == \
        [(p, e.position, e.kind, e.message) for p, e in list_batch.failures]


@pytest.mark.skipif(not AMOUNT_TEXTS, reason="VALUTRIX_AMOUNT_TEXTS names no generator")
@pytest.mark.parametrize("direction,mark,options", [
    ("--to-euro", ".", dict(source="ITL", target="EUR")),
    ("--to-euro", ",", dict(source="ITL", target="EUR", mode="legacy", mark=",")),
    ("--to-lire", ".", dict(source="EUR", target="ITL", rounding="up")),
    ("--to-lire", ",", dict(source="EUR", target="ITL", mode="legacy", mark=",",
                            thousands_separator=".", groups_of_three=True)),
])
def test_a_generated_array_converts_as_its_list(direction, mark, options):
    numpy = pytest.importorskip("numpy")
    texts = generated_texts(direction, mark, 100_000)
    # Texts no amount has: other characters than ASCII, a NUL inside, a
    # message longer than a result's room.
    texts[10:10] = ["1\u00e9", "\u20ac100", "1\x002", "\U0001F4B6", "9" * 300 + "\u00a0"]
    request = valutrix.Request(**options)
    # The few long texts apart: an array is as wide as its longest text.
    for part in ([t for t in texts if len(t) <= 40], [t for t in texts if len(t) > 40]):
        array = numpy.array(part)
        # The array's own items: NumPy drops a text's trailing NULs.
        expected = request.convert_many(array.tolist())
        assert expected.failures and len(expected.failures) < len(part)
        same_batches(request.convert_many(array), expected)
        same_batches(request.convert_many(array, as_array=True), expected)


def test_text_arrays_of_every_layout_convert_as_their_lists():
    numpy = pytest.importorskip("numpy")
    request = valutrix.Request("BGN", "EUR")
    texts = ["100", "abc", "1.70", "", " 2000 ", "1\u00e9", "9" * 100, "-0.005"]
    ascii_texts = [t for t in texts if t.isascii()]
    wide = numpy.array(texts)
    arrays = [
        (wide, texts),
        (wide[::-2], texts[::-2]),                                # a strided, reversed view
        (wide.astype(">U200"), texts),                            # the other byte order, padded
        (numpy.array(ascii_texts, dtype="S"), ascii_texts),       # bytes
        (numpy.array([t.encode() for t in texts], dtype="S"), texts),  # bytes in UTF-8
        (numpy.array(texts, dtype=object), texts),                # a pandas Series' values
        (numpy.array([], dtype="U5"), []),
    ]
    for array, items in arrays:
        expected = request.convert_many(items)
        same_batches(request.convert_many(array), expected)
        if array.dtype.kind != "O":
            same_batches(request.convert_many(array, as_array=True), expected)
    # A NumPy element ends at its first trailing NUL, as its str does.
    assert request.convert_many(numpy.array(["100\x00", "1\x002"])).results == ["51.13", None]


def test_arrays_that_are_not_read_from_their_memory():
    numpy = pytest.importorskip("numpy")
    request = valutrix.Request("BGN", "EUR")
    # Bytes that are not UTF-8, as bytes.decode says.
    with pytest.raises(UnicodeDecodeError):
        request.convert_many(numpy.array([b"100", b"1\xff"]))
    # Another shape and a masked array go item by item, as they always did.
    with pytest.raises(TypeError, match="an amount is a str"):
        request.convert_many(numpy.array([["100", "200"]]))
    masked = numpy.ma.array(["100", "abc", "200"], mask=[False, False, True])
    with pytest.raises(TypeError, match="not NoneType"):
        request.convert_many(masked)
    for amounts in (["100"], numpy.array(["100"], dtype=object), numpy.array([[b"1"]])):
        with pytest.raises(TypeError, match="as_array=True needs"):
            request.convert_many(amounts, as_array=True)
    assert valutrix.convert_many(numpy.array(["1.70"]), "BGN", "EUR", as_array=True).results.tolist() == ["0.87"]


def test_array_calls_on_many_threads_get_what_one_thread_gets():
    numpy = pytest.importorskip("numpy")
    request = valutrix.Request("EUR", "ITL", mode="legacy", mark=",")
    array = numpy.array([str(i * 7919 % 1000003) + ("," + str(i % 100) if i % 3 else "") for i in range(20000)]
                        + ["abc", "1\u00e9"])
    alone = request.convert_many(array, as_array=True)
    got = []

    def run():
        got.extend(request.convert_many(array, as_array=True) for _ in range(5))

    threads = [threading.Thread(target=run) for _ in range(6)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert len(got) == 30
    for batch in got:
        assert (batch.results == alone.results).all()
        assert [(p, e.message) for p, e in batch.failures] == [(p, e.message) for p, e in alone.failures]
