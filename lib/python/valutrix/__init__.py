"""Exact conversions between the euro and the currencies it replaced.

The conversions of Valutrix (the C library libvalutrix): the legal result of
Council Regulation (EC) No 1103/97, computed exactly in decimal from every
digit of the amount, for the 21 national currencies and the euro; and,
between lire and euro, the legacy result that the Valutrix window and the
tools before it give.

    >>> import valutrix
    >>> from decimal import Decimal
    >>> valutrix.convert("100", "BGN", "EUR")
    '51.13'
    >>> valutrix.convert(Decimal("2000"), "BGN", "EUR", rounding="up")
    Decimal('1022.59')
    >>> valutrix.convert("150", "EUR", "ITL", mode="legacy")
    '290440'
    >>> valutrix.audit("150", "EUR", "ITL")
    Audit(legacy='290440', legal='290441', same=False)
    >>> prices = valutrix.Request("BGN", "EUR")
    >>> prices.convert_many(["1.70", "abc"])
    Batch(results=['0.87', None], failures=[(1, ConversionError("'abc' is not a valid floating point value."))])

An amount is a str (its result is a str, written with the request's decimal
mark), an int or a decimal.Decimal (its result is a Decimal). A float is
refused: it has already lost the amount's digits. A failure raises
ConversionError with the message valutrix-convert writes for the amount.
"""

import datetime
import decimal
import sys
from typing import Any, Iterable, List, NamedTuple, Optional, Tuple

from . import _valutrix

__all__ = ["ConversionError", "Audit", "Batch", "Currency", "Request", "audit", "convert", "convert_many",
           "currencies"]
__version__ = _valutrix.version()


class ConversionError(ValueError):
    """An amount that could not be converted, with the converter's message.

    kind is "amount" (the text is not an amount), "range" (beyond the range
    of the legal conversions) or "floating-point" (a floating-point fault of
    the legacy arithmetic: "Floating point overflow.", "Invalid floating
    point operation."); position is the amount's index in a sequence
    (convert_many), else None.
    """

    def __init__(self, message: str, kind: str = "amount", position: Optional[int] = None):
        super().__init__(message)
        self.message = message
        self.kind = kind
        self.position = position

    def __repr__(self) -> str:
        return f"ConversionError({self.message!r})"


class Batch(NamedTuple):
    """The results of convert_many in the order of the amounts, None where
    one failed, and the failures as (position, ConversionError). With
    as_array=True the results are a NumPy array of dtype 'U', "" where one
    failed."""

    results: Any  # a list, or with as_array=True a NumPy array
    failures: List[Tuple[int, ConversionError]]


class Audit(NamedTuple):
    """Both results of an amount between lire and euro: the legacy one (the
    window's), the legal one, and whether they are the same amount ("1" and
    "1.00" are)."""

    legacy: Any
    legal: Any
    same: bool


class Currency(NamedTuple):
    code: str  # "BGN"
    rate: decimal.Decimal  # units per euro, as fixed: Decimal("1.95583")
    decimals: int  # of a result in the currency
    first_day: datetime.date  # in the euro
    name: str  # in English


def currencies() -> List[Currency]:
    """The national currencies that the euro replaced, in the order they
    joined it."""
    return [
        Currency(code, decimal.Decimal(rate), decimals, datetime.date.fromisoformat(day), name)
        for code, rate, decimals, day, name in _valutrix.currencies()
    ]


_MODES = {"legal": False, "legacy": True}
_ROUNDINGS = {"half-up": False, "up": True}


def _codes() -> str:
    return ", ".join([c[0] for c in _valutrix.currencies()] + ["EUR"])


class Request:
    """One conversion request, to convert many amounts by.

    source, target: currency codes in any letter case ("EUR" or a code of
    currencies()). mode: "legal" (the default) or "legacy" (lire and euro
    only). rounding: "half-up" (the regulation's, the default) or "up" (any
    remainder raises the magnitude, as pay must be converted). decimals: of
    the result, 0 to 9 (default: the target's). euro_decimals: the euro amount
    between two national currencies rounded to 3 to 9 decimals (default:
    exact). mark: the decimal mark of texts and results (default "."). For
    the legacy conversion of euro texts: decimal_point, thousands_separator
    and groups_of_three, the number conventions they are read by first
    (default: the mark, no grouping).
    """

    def __init__(self, source: str, target: str, *, mode: str = "legal", rounding: str = "half-up",
                 decimals: Optional[int] = None, euro_decimals: Optional[int] = None, mark: str = ".",
                 decimal_point: Optional[str] = None, thousands_separator: str = "",
                 groups_of_three: bool = False):
        for name, value in (("source", source), ("target", target)):
            if not isinstance(value, str):
                raise TypeError(f"{name} must be a currency code (str), not {type(value).__name__}")
        known = {c[0] for c in _valutrix.currencies()} | {"EUR"}
        for value in (source, target):
            if value.upper() not in known or not value.isascii():
                raise ValueError(f"unknown currency {value!r}; the codes are {_codes()}")
        if mode not in _MODES:
            raise ValueError(f"mode must be 'legal' or 'legacy', not {mode!r}")
        if rounding not in _ROUNDINGS:
            raise ValueError(f"rounding must be 'half-up' or 'up', not {rounding!r}")
        for name, value, low in (("decimals", decimals, 0), ("euro_decimals", euro_decimals, 3)):
            if value is not None and (not isinstance(value, int) or isinstance(value, bool)):
                raise TypeError(f"{name} must be an int or None, not {type(value).__name__}")
            if value is not None and not low <= value <= 9:
                raise ValueError(f"{name} must be from {low} to 9, not {value}")
        if not isinstance(mark, str) or len(mark) != 1 or not mark.isascii():
            raise ValueError(f"mark must be one ASCII character, not {mark!r}")
        if mark in "0123456789+-eE \t":
            raise ValueError(f"mark cannot be {mark!r}: it is part of amounts")
        self.source, self.target, self.mode, self.rounding = source.upper(), target.upper(), mode, rounding
        self.decimals, self.euro_decimals, self.mark = decimals, euro_decimals, mark
        self._request = _valutrix.Request(
            self.source, self.target, _MODES[mode], _ROUNDINGS[rounding],
            -1 if decimals is None else decimals, -1 if euro_decimals is None else euro_decimals,
            mark, decimal_point or mark, thousands_separator or "", bool(groups_of_three),
            ConversionError, decimal.Decimal)

    def __repr__(self) -> str:
        return (f"Request({self.source!r}, {self.target!r}, mode={self.mode!r}, rounding={self.rounding!r}, "
                f"decimals={self.decimals!r}, euro_decimals={self.euro_decimals!r}, mark={self.mark!r})")

    def _text(self, amount: Any, float_as_text: bool = False) -> str:
        """The text of an amount that is not a str."""
        if isinstance(amount, bool):
            raise TypeError("an amount is a str, an int or a Decimal, not bool")
        if isinstance(amount, int):
            return str(amount)
        if isinstance(amount, float):
            if not float_as_text:
                raise TypeError(
                    "a float has already lost the digits of the amount (0.1 is 0.1000000000000000055...);"
                    " pass a str or a Decimal, or float_as_text=True to convert its shortest round-trip"
                    " text (repr)")
            amount = decimal.Decimal(repr(amount))
        if isinstance(amount, decimal.Decimal):
            # Fixed notation, every digit, with the request's mark.
            return format(amount, "f").replace(".", self.mark)
        raise TypeError(f"an amount is a str, an int or a Decimal, not {type(amount).__name__}")

    def convert(self, amount: Any, *, float_as_text: bool = False) -> Any:
        """The result of one amount: a str for a str, a Decimal otherwise.
        Raises ConversionError for an amount that cannot be converted."""
        if isinstance(amount, str):
            return self._request.convert(amount)
        return self._request.to_decimal(self._request.convert(self._text(amount, float_as_text)))

    def audit(self, amount: Any, *, float_as_text: bool = False) -> Audit:
        """Both results of one amount between lire and euro, as
        valutrix-convert --audit gives them: str results for a str, Decimals
        otherwise. The request's mode does not count; its rounding and
        decimals apply to the legal result. Raises ConversionError when
        either conversion fails, ValueError for another pair."""
        if {self.source, self.target} != {"ITL", "EUR"}:
            raise ValueError("the audit compares with the legacy result, which exists only between "
                             "lire (ITL) and euro (EUR)")
        if isinstance(amount, str):
            return Audit(*self._request.audit(amount))
        legacy, legal, same = self._request.audit(self._text(amount, float_as_text))
        return Audit(self._request.to_decimal(legacy), self._request.to_decimal(legal), same)

    def convert_many(self, amounts: Iterable[Any], *, float_as_text: bool = False,
                     as_array: bool = False) -> Batch:
        """The results of a sequence of amounts (a list, a tuple, a NumPy
        array, a pandas Series' values, any iterable) in one call: a Batch of
        the results in order, None where one failed, and the failures with
        their positions. Raises TypeError for an item that is not an amount.

        A one-dimensional NumPy array of texts (dtype 'U', or 'S' read as
        UTF-8) is read from its memory, with no str made for each amount.
        as_array=True (for such an array only) gives the results as a NumPy
        array of dtype 'U' as wide as the longest result, with "" where one
        failed (the failures say which), so that no str is made for each
        result either. An object array (a pandas Series' values) and any
        other shape are read item by item."""
        texts = _text_array(amounts)
        if texts is not None:
            return Batch(*self._request.convert_array(texts, as_array))
        if as_array:
            raise TypeError("as_array=True needs a one-dimensional NumPy array of dtype 'U' or 'S' "
                            "(for an object array, such as a pandas Series' values: astype(str))")
        tolist = getattr(amounts, "tolist", None)
        items = tolist() if callable(tolist) else amounts
        if not isinstance(items, list):
            items = list(items)
        results, failures = self._request.convert_many(items, lambda a: self._text(a, float_as_text))
        return Batch(results, failures)


def _text_array(amounts: Any) -> Any:
    """A one-dimensional NumPy array of texts in the machine's byte order,
    or None for any other sequence. A subclass (a masked array) is not one:
    its items are read as it gives them."""
    numpy = sys.modules.get("numpy")
    if numpy is None or type(amounts) is not numpy.ndarray or amounts.ndim != 1 or \
            amounts.dtype.kind not in "US":
        return None
    return amounts if amounts.dtype.isnative else amounts.astype(amounts.dtype.newbyteorder("="))


def convert(amount: Any, source: str, target: str, *, float_as_text: bool = False, **options: Any) -> Any:
    """The result of one amount under Request(source, target, **options)."""
    return Request(source, target, **options).convert(amount, float_as_text=float_as_text)


def convert_many(amounts: Iterable[Any], source: str, target: str, *, float_as_text: bool = False,
                 as_array: bool = False, **options: Any) -> Batch:
    """convert_many of Request(source, target, **options)."""
    return Request(source, target, **options).convert_many(amounts, float_as_text=float_as_text,
                                                           as_array=as_array)


def audit(amount: Any, source: str, target: str, *, float_as_text: bool = False, **options: Any) -> Audit:
    """Request(source, target, **options).audit(amount): both results of lire
    and euro."""
    return Request(source, target, **options).audit(amount, float_as_text=float_as_text)
