// valutrix._valutrix: the C library's request and conversion for Python, the
// thin layer under valutrix/__init__.py, which checks the arguments and
// turns amounts into texts. Here: one request per object, the conversion of
// one text, its audit (both results), and the loop over a whole sequence, so
// that a million amounts cost one call from Python, most of it without the
// interpreter's lock.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <valutrix.h>

namespace py = pybind11;

namespace {

struct RequestDeleter {
    void operator()(valutrix_request* r) const { valutrix_request_free(r); }
};

// Raises ValueError with the library's text for a status of a bad request.
void Check(int status, const char* what) {
    if (status == VALUTRIX_OK) return;
    throw py::value_error(std::string(what) + ": " + valutrix_status_text(status));
}

const char* KindOf(int status) {
    switch (status) {
        case VALUTRIX_OUT_OF_RANGE: return "range";
        case VALUTRIX_FLOATING_POINT_ERROR: return "floating-point";
        default: return "amount";
    }
}

// A str of a result: ASCII always (digits, a sign, an ASCII mark), so made
// without decoding; any other text through UTF-8.
PyObject* TextOf(const char* bytes, std::size_t length) {
    bool ascii = true;
    for (std::size_t i = 0; i < length; ++i)
        ascii = ascii && static_cast<unsigned char>(bytes[i]) < 0x80;
    if (!ascii) return PyUnicode_FromStringAndSize(bytes, static_cast<Py_ssize_t>(length));
    PyObject* text = PyUnicode_New(static_cast<Py_ssize_t>(length), 127);
    if (text) std::memcpy(PyUnicode_1BYTE_DATA(text), bytes, length);
    return text;
}

// A new reference as an object; the Python error when there is none.
py::object Steal(PyObject* object) {
    if (!object) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(object);
}

// The items of a sequence call converted in blocks of this many: each
// block's texts are taken with the interpreter's lock held, converted
// without it (other Python threads run meanwhile), and their results made
// into objects with it again.
constexpr Py_ssize_t kBlock = 256;

// One amount of a block: its text, held by `owner`, and its outcome.
struct Slot {
    py::object owner;
    const char* bytes;
    Py_ssize_t size;
    bool isText;
    int status;
    std::size_t length;
    char out[VALUTRIX_RESULT_CAPACITY];
};

class Request {
public:
    Request(const std::string& source, const std::string& target, bool legacy, bool up,
        int decimals, int euroDecimals, char mark, const std::string& decimalPoint,
        const std::string& separator, bool groupsOfThree, py::object error, py::object decimal)
        : request_(valutrix_request_new()),
          error_(std::move(error)),
          decimal_(std::move(decimal)),
          mark_(mark) {
        if (!request_) throw std::bad_alloc();
        valutrix_request* r = request_.get();
        Check(valutrix_request_set_currencies(r, source.c_str(), target.c_str()), "currencies");
        Check(valutrix_request_set_mode(r, legacy ? VALUTRIX_MODE_LEGACY : VALUTRIX_MODE_LEGAL),
            "mode");
        Check(valutrix_request_set_rounding(r, up ? VALUTRIX_ROUND_UP : VALUTRIX_ROUND_HALF_UP),
            "rounding");
        Check(valutrix_request_set_decimals(r, decimals), "decimals");
        Check(valutrix_request_set_euro_decimals(r, euroDecimals), "euro_decimals");
        Check(valutrix_request_set_mark(r, mark), "mark");
        Check(valutrix_request_set_conventions(
                  r, decimalPoint.c_str(), separator.c_str(), groupsOfThree),
            "conventions");
        if (valutrix_request_check(r) != VALUTRIX_OK)
            throw py::value_error(valutrix_request_problem(r));
    }

    // The result text of one amount text; ConversionError for a failure.
    py::object Convert(py::str text) const {
        Py_ssize_t size;
        const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
        if (!bytes) throw py::error_already_set();
        char out[VALUTRIX_RESULT_CAPACITY];
        std::size_t length;
        std::string big;
        const char* written;
        int status = ConvertInto(bytes, static_cast<std::size_t>(size), out, big, written, length);
        if (status >= VALUTRIX_INVALID_ARGUMENT)
            throw py::value_error(valutrix_status_text(status));
        if (status != VALUTRIX_OK)
            throw py::error_already_set(Raise(std::string(written, length), status, py::none()));
        return Steal(TextOf(written, length));
    }

    // The results of a list of amounts, in order, None where one failed, and
    // the failures as (position, ConversionError). A str gives a str; any
    // other item is handed to `prepare`, which gives its text (or raises),
    // and its result is a Decimal.
    py::tuple ConvertMany(py::list amounts, py::object prepare) const {
        // The list may change under `prepare`, which runs Python: its length
        // is taken again before each item, and the results list, made at the
        // list's first length, is fitted to the items read at the end.
        const Py_ssize_t n = PyList_GET_SIZE(amounts.ptr());
        py::list results(n);
        Py_ssize_t read = 0;
        py::list failures;
        std::vector<Slot> block(kBlock);
        std::string big;
        for (Py_ssize_t start = 0; start < PyList_GET_SIZE(amounts.ptr()); start += kBlock) {
            Py_ssize_t count = 0;
            for (; count < kBlock && start + count < PyList_GET_SIZE(amounts.ptr()); ++count) {
                Slot& slot = block[static_cast<std::size_t>(count)];
                py::handle item = PyList_GET_ITEM(amounts.ptr(), start + count);
                slot.isText = PyUnicode_Check(item.ptr());
                slot.owner = slot.isText ? py::reinterpret_borrow<py::object>(item) : prepare(item);
                slot.bytes = PyUnicode_AsUTF8AndSize(slot.owner.ptr(), &slot.size);
                if (!slot.bytes) throw py::error_already_set();
            }
            {
                // The texts are held by their slots and are immutable; the
                // request is never changed after it is made.
                py::gil_scoped_release unlocked;
                for (Py_ssize_t i = 0; i < count; ++i) {
                    Slot& slot = block[static_cast<std::size_t>(i)];
                    slot.status = valutrix_convert(request_.get(), slot.bytes,
                        static_cast<std::size_t>(slot.size), slot.out, sizeof slot.out,
                        &slot.length);
                }
            }
            for (Py_ssize_t i = 0; i < count; ++i) {
                Slot& slot = block[static_cast<std::size_t>(i)];
                const char* written = slot.out;
                if (slot.status == VALUTRIX_BUFFER_TOO_SMALL) {
                    // A message that quotes a long text.
                    big.resize(slot.length + 1);
                    slot.status = valutrix_convert(request_.get(), slot.bytes,
                        static_cast<std::size_t>(slot.size), big.data(), big.size(), &slot.length);
                    written = big.data();
                }
                if (slot.status == VALUTRIX_OK) {
                    Put(results, read,
                        slot.isText ? Steal(TextOf(written, slot.length))
                                    : ToDecimal(std::string(written, slot.length)));
                } else if (slot.status < VALUTRIX_INVALID_ARGUMENT) {
                    Put(results, read, py::none());
                    failures.append(
                        py::make_tuple(start + i, Error(std::string(written, slot.length),
                                                      slot.status, py::int_(start + i))));
                } else {
                    throw py::value_error(valutrix_status_text(slot.status));
                }
                slot.owner = py::object();
                ++read;
            }
        }
        if (read < n && PyList_SetSlice(results.ptr(), read, n, nullptr) != 0)
            throw py::error_already_set();
        return py::make_tuple(results, failures);
    }

    // The results of a one-dimensional NumPy array of texts, dtype 'U' (in
    // the machine's byte order) or 'S' (read as UTF-8), its texts read from
    // the array's memory rather than made into str objects, and converted
    // without the interpreter's lock. The results are a list as from
    // ConvertMany or, with `asArray`, an array of dtype 'U' as wide as the
    // longest result, "" where one failed; the failures as ConvertMany's.
    // An element that is not all ASCII (no amount is) is made into a str and
    // converted as one, so that its failure has the message a str gets.
    py::tuple ConvertArray(py::array amounts, bool asArray) const {
        const char kind = amounts.dtype().kind();
        if (amounts.ndim() != 1 || (kind != 'U' && kind != 'S') ||
            !amounts.dtype().attr("isnative").cast<bool>())
            throw py::type_error("a one-dimensional array of dtype 'U' or 'S' in native order");
        const Py_ssize_t n = amounts.shape(0);
        const Py_ssize_t stride = amounts.strides(0);
        const std::size_t width =
            static_cast<std::size_t>(amounts.itemsize()) / (kind == 'U' ? 4 : 1);
        const char* base = static_cast<const char*>(amounts.data());
        // Each element's outcome; the results and messages one after another
        // in `written`.
        struct Outcome {
            int status;
            std::size_t offset, length;
        };
        std::vector<Outcome> outcomes(static_cast<std::size_t>(n));
        std::string written;
        Py_ssize_t stop = n;  // at the first fault of the call itself
        std::string big;
        char out[VALUTRIX_RESULT_CAPACITY];
        // Converts one text into `o`, its result or message appended to
        // `written`; false at a fault of the call itself.
        const auto convert = [&](const char* bytes, std::size_t size, Outcome& o) {
            const char* result;
            o.status = ConvertInto(bytes, size, out, big, result, o.length);
            if (o.status >= VALUTRIX_INVALID_ARGUMENT) return false;
            o.offset = written.size();
            written.append(result, o.length);
            return true;
        };
        {
            // The array is held by the caller's reference, so its memory
            // stays; the request is never changed after it is made.
            py::gil_scoped_release unlocked;
            std::string text(width, '\0');
            for (Py_ssize_t i = 0; i < n; ++i) {
                std::size_t size;
                Outcome& o = outcomes[static_cast<std::size_t>(i)];
                if (!Narrow(base + i * stride, kind == 'U', width, text.data(), size)) {
                    o.status = kNotAscii;
                    continue;
                }
                if (!convert(text.data(), size, o)) {
                    stop = i;
                    break;
                }
            }
        }
        for (Py_ssize_t i = 0; i < stop; ++i) {
            Outcome& o = outcomes[static_cast<std::size_t>(i)];
            if (o.status != kNotAscii) continue;
            const char* item = base + i * stride;
            py::object text = Steal(
                kind == 'U' ? PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, item,
                                  static_cast<Py_ssize_t>(Length(item, true, width)))
                            : PyUnicode_DecodeUTF8(item,
                                  static_cast<Py_ssize_t>(Length(item, false, width)), nullptr));
            Py_ssize_t size;
            const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
            if (!bytes) throw py::error_already_set();
            if (!convert(bytes, static_cast<std::size_t>(size), o)) {
                stop = i;
                break;
            }
        }
        if (stop < n)
            throw py::value_error(
                valutrix_status_text(outcomes[static_cast<std::size_t>(stop)].status));

        py::list failures;
        for (Py_ssize_t i = 0; i < n; ++i) {
            const Outcome& o = outcomes[static_cast<std::size_t>(i)];
            if (o.status != VALUTRIX_OK)
                failures.append(py::make_tuple(
                    i, Error(written.substr(o.offset, o.length), o.status, py::int_(i))));
        }
        if (!asArray) {
            py::list results(n);
            for (Py_ssize_t i = 0; i < n; ++i) {
                const Outcome& o = outcomes[static_cast<std::size_t>(i)];
                Put(results, i,
                    o.status == VALUTRIX_OK ? Steal(TextOf(written.data() + o.offset, o.length))
                                            : py::none());
            }
            return py::make_tuple(results, failures);
        }
        // The results as UTF-32: a byte for a character, as results are ASCII
        // (digits, a sign, an ASCII mark); any other through a str.
        std::size_t longest = 1;
        for (const Outcome& o : outcomes)
            if (o.status == VALUTRIX_OK) longest = std::max(longest, o.length);
        py::array results(py::dtype("U" + std::to_string(longest)), std::vector<Py_ssize_t>{n});
        auto* cells = static_cast<Py_UCS4*>(results.mutable_data());
        std::fill_n(cells, static_cast<std::size_t>(n) * longest, Py_UCS4{0});
        for (Py_ssize_t i = 0; i < n; ++i) {
            const Outcome& o = outcomes[static_cast<std::size_t>(i)];
            if (o.status != VALUTRIX_OK) continue;
            Py_UCS4* cell = cells + static_cast<std::size_t>(i) * longest;
            const auto* bytes = reinterpret_cast<const unsigned char*>(written.data() + o.offset);
            bool ascii = true;
            for (std::size_t k = 0; k < o.length; ++k) {
                cell[k] = bytes[k];
                ascii = ascii && bytes[k] < 0x80;
            }
            if (!ascii) {
                std::fill_n(cell, longest, Py_UCS4{0});
                py::object text = Steal(TextOf(written.data() + o.offset, o.length));
                if (!PyUnicode_AsUCS4(text.ptr(), cell, static_cast<Py_ssize_t>(longest), 0))
                    throw py::error_already_set();
            }
        }
        return py::make_tuple(results, failures);
    }

    // The legacy and the legal result of one amount text and whether they
    // are the same amount; ConversionError for a failure.
    py::tuple Audit(py::str text) const {
        Py_ssize_t size;
        const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
        if (!bytes) throw py::error_already_set();
        std::string legacy(VALUTRIX_RESULT_CAPACITY, '\0');
        char legal[VALUTRIX_RESULT_CAPACITY];
        std::size_t legacyLength, legalLength;
        int same = 0;
        int status = valutrix_convert_audit(request_.get(), bytes, static_cast<std::size_t>(size),
            legacy.data(), legacy.size(), &legacyLength, legal, sizeof legal, &legalLength, &same);
        if (status == VALUTRIX_BUFFER_TOO_SMALL) {
            legacy.resize(legacyLength + 1);
            status = valutrix_convert_audit(request_.get(), bytes, static_cast<std::size_t>(size),
                legacy.data(), legacy.size(), &legacyLength, legal, sizeof legal, &legalLength,
                &same);
        }
        if (status >= VALUTRIX_INVALID_ARGUMENT)
            throw py::value_error(valutrix_status_text(status));
        legacy.resize(legacyLength);
        if (status != VALUTRIX_OK) throw py::error_already_set(Raise(legacy, status, py::none()));
        return py::make_tuple(Steal(TextOf(legacy.data(), legacyLength)),
            Steal(TextOf(legal, legalLength)), same != 0);
    }

    // Sets item i of a list made with room for it, or appends it past that.
    static void Put(py::list& list, Py_ssize_t i, py::object item) {
        if (i < PyList_GET_SIZE(list.ptr())) {
            PyList_SET_ITEM(list.ptr(), i, item.release().ptr());
        } else if (PyList_Append(list.ptr(), item.ptr()) != 0) {
            throw py::error_already_set();
        }
    }

    // The Decimal of a result text: its mark turned into the full stop.
    py::object ToDecimal(std::string text) const {
        for (char& c : text)
            if (c == mark_) c = '.';
        return decimal_(py::str(text));
    }

private:
    // Marks an element of an array that is not all ASCII.
    static constexpr int kNotAscii = -1;

    // Converts a text into `out` (VALUTRIX_RESULT_CAPACITY bytes) or, for a
    // message that quotes a long text, into `big`; `written` is where it
    // went.
    int ConvertInto(const char* bytes, std::size_t size, char* out, std::string& big,
        const char*& written, std::size_t& length) const {
        int status =
            valutrix_convert(request_.get(), bytes, size, out, VALUTRIX_RESULT_CAPACITY, &length);
        written = out;
        if (status == VALUTRIX_BUFFER_TOO_SMALL) {
            big.resize(length + 1);
            status = valutrix_convert(request_.get(), bytes, size, big.data(), big.size(), &length);
            written = big.data();
        }
        return status;
    }

    // The characters of an array's element of `width` characters (UTF-32 or
    // bytes), without the NULs that pad it, as NumPy reads it.
    static std::size_t Length(const char* item, bool utf32, std::size_t width) {
        std::size_t length = width;
        if (utf32) {
            while (length > 0 && Code(item, length - 1) == 0) --length;
        } else {
            while (length > 0 && item[length - 1] == '\0') --length;
        }
        return length;
    }

    static Py_UCS4 Code(const char* item, std::size_t k) {
        Py_UCS4 code;
        std::memcpy(&code, item + 4 * k, sizeof code);
        return code;
    }

    // An element's text into `text` (room for `width` bytes) when it is all
    // ASCII; false otherwise.
    static bool Narrow(
        const char* item, bool utf32, std::size_t width, char* text, std::size_t& size) {
        size = Length(item, utf32, width);
        bool ascii = true;
        for (std::size_t k = 0; k < size; ++k) {
            Py_UCS4 c = utf32 ? Code(item, k) : static_cast<unsigned char>(item[k]);
            ascii = ascii && c < 0x80;
            text[k] = static_cast<char>(c);
        }
        return ascii;
    }

    py::object Error(const std::string& message, int status, py::object position) const {
        return error_(py::str(message), py::str(KindOf(status)), position);
    }

    // Sets the Python error to a ConversionError and returns it for
    // error_already_set.
    py::error_already_set Raise(const std::string& message, int status, py::object position) const {
        py::object e = Error(message, status, std::move(position));
        PyErr_SetObject(error_.ptr(), e.ptr());
        return py::error_already_set();
    }

    std::unique_ptr<valutrix_request, RequestDeleter> request_;
    py::object error_;
    py::object decimal_;
    char mark_;
};

py::list Currencies() {
    py::list list;
    for (std::size_t i = 0; i < valutrix_currency_count(); ++i) {
        valutrix_currency c{};
        c.size = sizeof c;
        if (valutrix_currency_at(i, &c) != VALUTRIX_OK) throw std::runtime_error("currency table");
        list.append(py::make_tuple(c.code, c.rate, c.decimals, c.first_day, c.name));
    }
    return list;
}

}  // namespace

PYBIND11_MODULE(_valutrix, m) {
    m.doc() = "The C library's conversions; use the valutrix package.";
    py::class_<Request>(m, "Request")
        .def(py::init<const std::string&, const std::string&, bool, bool, int, int, char,
            const std::string&, const std::string&, bool, py::object, py::object>())
        .def("convert", &Request::Convert)
        .def("convert_many", &Request::ConvertMany)
        .def("convert_array", &Request::ConvertArray)
        .def("audit", &Request::Audit)
        .def("to_decimal", &Request::ToDecimal);
    m.def("currencies", &Currencies);
    m.def("version", [] { return std::string(valutrix_version()); });
}
