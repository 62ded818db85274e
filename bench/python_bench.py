"""The Python module's sequence call on a million lire texts (a list of str,
and a NumPy array of dtype 'U' with its results as one, when NumPy is there)
beside the same conversions written with decimal in a loop, and the cost of a single call
beside the C library's (the median of REPEAT runs each, in one run):

    python3 bench/python_bench.py LIRE_TEXTS [COUNT] [REPEAT]

LIRE_TEXTS holds the lire corpus of the C benchmarks, one text a line
(valutrix-lib-bench --corpus lire), repeated up to COUNT texts."""

import statistics
import sys
import time
from decimal import ROUND_HALF_UP, Decimal

import valutrix


def timed(function, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        function()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1_000_000
    repeat = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    with open(path, encoding="ascii") as f:
        corpus = f.read().split()
    texts = (corpus * (count // len(corpus) + 1))[:count]
    request = valutrix.Request("ITL", "EUR")
    rate, cent = Decimal("1936.27"), Decimal("0.01")

    def with_decimal():
        return [(Decimal(x) / rate).quantize(cent, ROUND_HALF_UP) for x in texts]

    def sequence():
        return request.convert_many(texts)

    # The same results, as texts.
    batch = sequence()
    assert not batch.failures
    assert batch.results[:1000] == [str(d) for d in with_decimal()[:1000]]

    try:
        import numpy
    except ImportError:
        numpy = None
    if numpy is not None:
        array = numpy.array(texts)

        def sequence_of_array():
            return request.convert_many(array, as_array=True)

        array_batch = sequence_of_array()
        assert not array_batch.failures and array_batch.results.tolist() == batch.results

    loop = timed(with_decimal, repeat)
    many = timed(sequence, repeat)
    of_array = timed(sequence_of_array, repeat) if numpy is not None else None
    single_texts = texts[:100_000]
    convert = request.convert
    single = timed(lambda: [convert(t) for t in single_texts], repeat) / len(single_texts)
    # The same through the compiled method alone, and the loop with no call.
    inner = request._request.convert
    compiled = timed(lambda: [inner(t) for t in single_texts], repeat) / len(single_texts)
    empty = timed(lambda: [t for t in single_texts], repeat) / len(single_texts)
    print(f"python: {count} lire texts to euro, median of {repeat}")
    print(f"  decimal loop        {loop:8.3f} s  ({loop / count * 1e9:7.1f} ns a text)")
    print(f"  convert_many        {many:8.3f} s  ({many / count * 1e9:7.1f} ns a text)")
    print(f"  ratio convert_many / decimal loop: {many / loop:.3f} (target at most 0.3)")
    if of_array is not None:
        print(f"  convert_many, array {of_array:8.3f} s  ({of_array / count * 1e9:7.1f} ns a text; "
              "a 'U' array in, as_array=True)")
        print(f"  ratio convert_many of the array / decimal loop: {of_array / loop:.3f} (target at most 0.3)")
    print(f"  single convert call {single * 1e9:8.1f} ns a text (a Python list comprehension of Request.convert)")
    print(f"    of which the compiled method {compiled * 1e9:.1f} ns, the comprehension alone {empty * 1e9:.1f} ns")


if __name__ == "__main__":
    main()
