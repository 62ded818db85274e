// valutrix: the C library libvalutrix in WebAssembly, for Node 18+ and
// browsers. The module's bytes are inside valutrix-core.js, so importing this
// file is all it takes: nothing is fetched and no file is read.
//
//   import { Request, convert } from "valutrix";
//   convert("100", { source: "BGN", target: "EUR" })          // "51.13"
//   const pay = new Request({ source: "BGN", target: "EUR", rounding: "up" });
//   pay.convert("2000")                                       // "1022.59"
//   pay.convertMany(["1.70", "abc"])
//     // { results: ["0.87", null], failures: [{ position: 1, error: ConversionError }] }
//   audit("150", { source: "EUR", target: "ITL" })
//     // { legacy: "290440", legal: "290441", same: false }
import createValutrixCore from "./valutrix-core.js";

const core = await createValutrixCore();

// Statuses of valutrix.h.
const OK = 0;
const OUT_OF_RANGE = 2;
const FLOATING_POINT_ERROR = 3;
const INVALID_ARGUMENT = 16;
const BUFFER_TOO_SMALL = 19;
const RESULT_CAPACITY = 64;

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The module's memory may move when it grows: read it after every call.
const bytes = () => core.HEAPU8;

function cString(pointer) {
  const heap = bytes();
  let end = pointer;
  while (heap[end] !== 0) end++;
  return decoder.decode(heap.subarray(pointer, end));
}

// One input and one output buffer in the module's memory, for every call.
let inputPointer = 0;
let inputCapacity = 0;
let outputPointer = 0;
let outputCapacity = 0;
const lengthPointer = core._malloc(4);
// The audit's second result, its length and whether the two are the same.
const legalPointer = core._malloc(RESULT_CAPACITY);
const legalLengthPointer = core._malloc(4);
const samePointer = core._malloc(4);

function reserveInput(size) {
  if (size > inputCapacity) {
    if (inputPointer) core._free(inputPointer);
    inputCapacity = Math.max(size, 256);
    inputPointer = core._malloc(inputCapacity);
  }
}

function reserveOutput(size) {
  if (size > outputCapacity) {
    if (outputPointer) core._free(outputPointer);
    outputCapacity = Math.max(size, RESULT_CAPACITY);
    outputPointer = core._malloc(outputCapacity);
  }
}
reserveOutput(RESULT_CAPACITY);

// Writes a text into the input buffer; returns its size in bytes. Short
// ASCII texts (most amounts) are copied directly, others through UTF-8.
function writeInput(text) {
  const n = text.length;
  if (n <= 64) {
    reserveInput(64);
    const heap = bytes();
    let i = 0;
    for (; i < n; i++) {
      const c = text.charCodeAt(i);
      if (c > 0x7f) break;
      heap[inputPointer + i] = c;
    }
    if (i === n) return n;
  }
  reserveInput(n * 3);
  return encoder.encodeInto(text, bytes().subarray(inputPointer, inputPointer + inputCapacity)).written;
}

function readOutput(length, pointer = outputPointer) {
  const heap = bytes();
  if (length <= 32) {
    // Results are ASCII: their character codes are their bytes. A loop is
    // quicker than a decoder or an apply over a view for so few.
    let text = "";
    let i = 0;
    for (; i < length; i++) {
      const c = heap[pointer + i];
      if (c > 0x7f) break;
      text += String.fromCharCode(c);
    }
    if (i === length) return text;
  }
  return decoder.decode(heap.subarray(pointer, pointer + length));
}

function kindOf(status) {
  if (status === OUT_OF_RANGE) return "range";
  return status === FLOATING_POINT_ERROR ? "floating-point" : "amount";
}

/** An amount that could not be converted, with the converter's message. */
export class ConversionError extends Error {
  constructor(message, kind, position) {
    super(message);
    this.name = "ConversionError";
    // "amount": not an amount; "range": beyond the range of the legal
    // conversions; "floating-point": a floating-point fault of the legacy
    // arithmetic ("Floating point overflow.").
    this.kind = kind;
    // The index in convertMany's amounts, else undefined.
    this.position = position;
  }
}

export const version = cString(core._valutrix_version());

/** The national currencies that the euro replaced, in the order they joined it. */
export function currencies() {
  const size = 4 + 4 * 5; // size_t and five 32-bit fields in WebAssembly
  const pointer = core._malloc(size);
  const list = [];
  try {
    const count = core._valutrix_currency_count();
    for (let i = 0; i < count; i++) {
      core.HEAPU32[pointer >> 2] = size;
      if (core._valutrix_currency_at(i, pointer) !== OK) throw new Error("valutrix: currency table");
      const field = (k) => core.HEAPU32[(pointer >> 2) + 1 + k];
      list.push({
        code: cString(field(0)),
        rate: cString(field(1)),
        decimals: field(2) | 0,
        firstDay: cString(field(3)),
        name: cString(field(4)),
      });
    }
  } finally {
    core._free(pointer);
  }
  return list;
}

const codes = () => currencies().map((c) => c.code).concat("EUR").join(", ");

function withText(text, call) {
  const size = 4 * text.length + 1;
  const pointer = core._malloc(size);
  try {
    const n = encoder.encodeInto(text, bytes().subarray(pointer, pointer + size - 1)).written;
    bytes()[pointer + n] = 0;
    return call(pointer);
  } finally {
    core._free(pointer);
  }
}

const requests = new FinalizationRegistry((pointer) => core._valutrix_request_free(pointer));

function check(status, what) {
  if (status !== OK) throw new RangeError(`valutrix: ${what}: ${cString(core._valutrix_status_text(status))}`);
}

/**
 * One conversion request, to convert many amounts by. Options: source and
 * target (currency codes in any letter case, "EUR" or one of currencies();
 * default lire to euro), mode ("legal", the default, or "legacy", lire and
 * euro only), rounding ("half-up", the default, or "up"), decimals (0 to 9;
 * default the target's), euroDecimals (3 to 9: the euro amount between two
 * national currencies rounded; default exact), mark (the decimal mark,
 * default "."), and for the legacy conversion of euro texts the number
 * conventions they are read by first: decimalPoint (default the mark),
 * thousandsSeparator (default none) and groupsOfThree.
 */
export class Request {
  #pointer;

  constructor(options = {}) {
    const {
      source = "ITL", target = "EUR", mode = "legal", rounding = "half-up", decimals = null,
      euroDecimals = null, mark = ".", decimalPoint = mark, thousandsSeparator = "", groupsOfThree = false,
    } = options;
    for (const [name, value] of [["source", source], ["target", target]]) {
      if (typeof value !== "string") throw new TypeError(`valutrix: ${name} must be a currency code (a string)`);
    }
    if (mode !== "legal" && mode !== "legacy") throw new RangeError(`valutrix: mode must be "legal" or "legacy", not ${JSON.stringify(mode)}`);
    if (rounding !== "half-up" && rounding !== "up") throw new RangeError(`valutrix: rounding must be "half-up" or "up", not ${JSON.stringify(rounding)}`);
    for (const [name, value, low] of [["decimals", decimals, 0], ["euroDecimals", euroDecimals, 3]]) {
      if (value !== null && (!Number.isInteger(value) || value < low || value > 9)) {
        throw new RangeError(`valutrix: ${name} must be an integer from ${low} to 9, or null`);
      }
    }
    if (typeof mark !== "string" || mark.length !== 1 || mark.charCodeAt(0) > 0x7f || "0123456789+-eE \t".includes(mark)) {
      throw new RangeError(`valutrix: mark must be one ASCII character that is not part of amounts, not ${JSON.stringify(mark)}`);
    }
    const pointer = core._valutrix_request_new();
    if (!pointer) throw new Error("valutrix: out of memory");
    try {
      const status = withText(source, (s) => withText(target, (t) => core._valutrix_request_set_currencies(pointer, s, t)));
      if (status !== OK) {
        const unknown = [source, target].find((c) => withText(c, (p) => core._valutrix_request_set_currencies(pointer, p, p)) !== OK);
        throw new RangeError(`valutrix: unknown currency ${JSON.stringify(unknown)}; the codes are ${codes()}`);
      }
      check(core._valutrix_request_set_mode(pointer, mode === "legacy" ? 1 : 0), "mode");
      check(core._valutrix_request_set_rounding(pointer, rounding === "up" ? 1 : 0), "rounding");
      check(core._valutrix_request_set_decimals(pointer, decimals ?? -1), "decimals");
      check(core._valutrix_request_set_euro_decimals(pointer, euroDecimals ?? -1), "euroDecimals");
      check(core._valutrix_request_set_mark(pointer, mark.charCodeAt(0)), "mark");
      check(withText(decimalPoint, (p) => withText(thousandsSeparator, (s) =>
        core._valutrix_request_set_conventions(pointer, p, s, groupsOfThree ? 1 : 0))), "conventions");
      if (core._valutrix_request_check(pointer) !== OK) {
        throw new RangeError(`valutrix: ${cString(core._valutrix_request_problem(pointer))}`);
      }
    } catch (e) {
      core._valutrix_request_free(pointer);
      throw e;
    }
    this.#pointer = pointer;
    this.source = source.toUpperCase();
    this.target = target.toUpperCase();
    this.mode = mode;
    this.rounding = rounding;
    this.decimals = decimals;
    this.euroDecimals = euroDecimals;
    this.mark = mark;
    requests.register(this, pointer, this);
  }

  /** Frees the request's memory in the module now rather than when collected. */
  dispose() {
    if (this.#pointer) {
      requests.unregister(this);
      core._valutrix_request_free(this.#pointer);
      this.#pointer = 0;
    }
  }

  // The size of an amount's text, written into the input buffer.
  #input(amount) {
    if (!this.#pointer) throw new Error("valutrix: the request was disposed of");
    let text;
    if (typeof amount === "string") text = amount;
    else if (typeof amount === "bigint") text = amount.toString();
    else if (typeof amount === "number") {
      throw new TypeError("valutrix: a number has already lost the digits of the amount (0.1 is 0.1000000000000000055...); pass the amount as a string");
    } else throw new TypeError(`valutrix: an amount is a string or a bigint, not ${amount === null ? "null" : typeof amount}`);
    return writeInput(text);
  }

  // [status, text] of one amount.
  #run(amount) {
    const size = this.#input(amount);
    let status = core._valutrix_convert(this.#pointer, inputPointer, size, outputPointer, outputCapacity, lengthPointer);
    if (status === BUFFER_TOO_SMALL) {
      reserveOutput(core.HEAPU32[lengthPointer >> 2] + 1);
      // The input buffer may have moved with the memory, not its offset.
      status = core._valutrix_convert(this.#pointer, inputPointer, size, outputPointer, outputCapacity, lengthPointer);
    }
    if (status >= INVALID_ARGUMENT) throw new Error(`valutrix: ${cString(core._valutrix_status_text(status))}`);
    return [status, readOutput(core.HEAPU32[lengthPointer >> 2])];
  }

  /** The result text of one amount (a string, or a bigint). Throws ConversionError. */
  convert(amount) {
    const [status, text] = this.#run(amount);
    if (status !== OK) throw new ConversionError(text, kindOf(status));
    return text;
  }

  /**
   * Both results of one amount between lire and euro, as valutrix-convert
   * --audit gives them: { legacy, legal, same }. The request's mode does not
   * count; its rounding and decimals apply to the legal result. Throws
   * ConversionError when either conversion fails.
   */
  audit(amount) {
    const pair = `${this.source} ${this.target}`;
    if (pair !== "ITL EUR" && pair !== "EUR ITL") {
      throw new RangeError("valutrix: the audit compares with the legacy result, which exists only between lire (ITL) and euro (EUR)");
    }
    const size = this.#input(amount);
    const call = () => core._valutrix_convert_audit(this.#pointer, inputPointer, size, outputPointer, outputCapacity,
      lengthPointer, legalPointer, RESULT_CAPACITY, legalLengthPointer, samePointer);
    let status = call();
    if (status === BUFFER_TOO_SMALL) {
      reserveOutput(core.HEAPU32[lengthPointer >> 2] + 1);
      status = call();
    }
    if (status >= INVALID_ARGUMENT) throw new Error(`valutrix: ${cString(core._valutrix_status_text(status))}`);
    const legacy = readOutput(core.HEAPU32[lengthPointer >> 2]);
    if (status !== OK) throw new ConversionError(legacy, kindOf(status));
    return {
      legacy,
      legal: readOutput(core.HEAPU32[legalLengthPointer >> 2], legalPointer),
      same: core.HEAPU32[samePointer >> 2] !== 0,
    };
  }

  /** The results of many amounts in order, null where one failed, and the failures with their positions. */
  convertMany(amounts) {
    const results = [];
    const failures = [];
    let position = 0;
    for (const amount of amounts) {
      const [status, text] = this.#run(amount);
      if (status === OK) {
        results.push(text);
      } else {
        results.push(null);
        failures.push({ position, error: new ConversionError(text, kindOf(status), position) });
      }
      position++;
    }
    return { results, failures };
  }
}

// call(request) on a request of `options` made for it alone.
function withRequest(options, call) {
  const request = new Request(options);
  try {
    return call(request);
  } finally {
    request.dispose();
  }
}

/** The result of one amount under new Request(options). */
export function convert(amount, options = {}) {
  return withRequest(options, (request) => request.convert(amount));
}

/** Both results of one amount between lire and euro under new Request(options). */
export function audit(amount, options = {}) {
  return withRequest(options, (request) => request.audit(amount));
}
