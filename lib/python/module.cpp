// valutrix._valutrix: the C library's request and conversion for Python, the
// thin layer under valutrix/__init__.py, which checks the arguments and
// turns amounts into texts. Here: one request per object, the conversion of
// one text, and the loop over a whole sequence, so that a million amounts
// cost one call from Python.
#include <pybind11/pybind11.h>

#include <memory>
#include <string>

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

const char* KindOf(int status) { return status == VALUTRIX_OUT_OF_RANGE ? "range" : "amount"; }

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
    py::str Convert(py::str text) const {
        int status;
        std::string out = Run(text, status);
        if (status != VALUTRIX_OK) throw py::error_already_set(Raise(out, status, py::none()));
        return py::str(out);
    }

    // The results of a list of amounts, in order, None where one failed, and
    // the failures as (position, ConversionError). A str gives a str; any
    // other item is handed to `prepare`, which gives its text (or raises),
    // and its result is a Decimal.
    py::tuple ConvertMany(py::list amounts, py::object prepare) const {
        const Py_ssize_t n = PyList_GET_SIZE(amounts.ptr());
        py::list results(n);
        py::list failures;
        std::string big;
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = PyList_GET_ITEM(amounts.ptr(), i);
            py::object text;
            const bool isText = PyUnicode_Check(item);
            if (isText) {
                text = py::reinterpret_borrow<py::object>(item);
            } else {
                text = prepare(py::handle(item));
            }
            Py_ssize_t size;
            const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
            if (!bytes) throw py::error_already_set();
            char out[VALUTRIX_RESULT_CAPACITY];
            std::size_t length;
            int status = valutrix_convert(
                request_.get(), bytes, static_cast<std::size_t>(size), out, sizeof out, &length);
            const char* written = out;
            if (status == VALUTRIX_BUFFER_TOO_SMALL) {
                big.resize(length + 1);
                status = valutrix_convert(request_.get(), bytes, static_cast<std::size_t>(size),
                    big.data(), big.size(), &length);
                written = big.data();
            }
            if (status == VALUTRIX_OK) {
                PyObject* result =
                    isText ? PyUnicode_FromStringAndSize(written, static_cast<Py_ssize_t>(length))
                           : ToDecimal(std::string(written, length)).release().ptr();
                if (!result) throw py::error_already_set();
                PyList_SET_ITEM(results.ptr(), i, result);
            } else if (status < VALUTRIX_INVALID_ARGUMENT) {
                Py_INCREF(Py_None);
                PyList_SET_ITEM(results.ptr(), i, Py_None);
                failures.append(
                    py::make_tuple(i, Error(std::string(written, length), status, py::int_(i))));
            } else {
                throw py::value_error(valutrix_status_text(status));
            }
        }
        return py::make_tuple(results, failures);
    }

    // The Decimal of a result text: its mark turned into the full stop.
    py::object ToDecimal(std::string text) const {
        for (char& c : text)
            if (c == mark_) c = '.';
        return decimal_(py::str(text));
    }

private:
    std::string Run(py::str text, int& status) const {
        Py_ssize_t size;
        const char* bytes = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
        if (!bytes) throw py::error_already_set();
        std::string out(VALUTRIX_RESULT_CAPACITY, '\0');
        std::size_t length;
        status = valutrix_convert(
            request_.get(), bytes, static_cast<std::size_t>(size), out.data(), out.size(), &length);
        if (status == VALUTRIX_BUFFER_TOO_SMALL) {
            out.resize(length + 1);
            status = valutrix_convert(request_.get(), bytes, static_cast<std::size_t>(size),
                out.data(), out.size(), &length);
        }
        if (status >= VALUTRIX_INVALID_ARGUMENT)
            throw py::value_error(valutrix_status_text(status));
        out.resize(length);
        return out;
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
        .def("to_decimal", &Request::ToDecimal);
    m.def("currencies", &Currencies);
    m.def("version", [] { return std::string(valutrix_version()); });
}
