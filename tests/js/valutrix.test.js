// The npm package as its users get it: these tests run in a scratch project
// into which the packed tarball was installed (run-packed.sh), so a file
// missing from the package fails them. The results against valutrix-convert
// (VALUTRIX_CONVERT), the worked examples, every kind of failure, wrong
// arguments and the sequence call.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { test } from "node:test";

import { ConversionError, Request, audit, convert, currencies, version } from "valutrix";

const CONVERT = process.env.VALUTRIX_CONVERT;
const CASES = process.env.VALUTRIX_REFERENCE_CASES;

function referenceTexts() {
  return readFileSync(CASES, "utf8").split("\n").slice(0, -1).filter((l) => !l.startsWith("#"));
}

// valutrix-convert's results (null for a failed line) and its messages by line.
function converter(args, texts, locale) {
  const run = spawnSync(CONVERT, args, { input: texts.map((t) => t + "\n").join(""), env: { LC_ALL: locale } });
  const results = run.stdout.toString().split("\n").slice(0, -1).map((l) => (l === "" ? null : l));
  const messages = new Map();
  for (const line of run.stderr.toString().split("\n")) {
    const m = /^valutrix-convert: line (\d+): (.*)$/.exec(line);
    if (m) messages.set(Number(m[1]) - 1, m[2]);
  }
  return { results, messages };
}

const pairs = [
  [["--to-euro"], { source: "ITL", target: "EUR", mode: "legacy" }],
  [["--to-lire"], { source: "EUR", target: "ITL", mode: "legacy" }],
  [["--to-euro", "--legal"], { source: "ITL", target: "EUR" }],
  [["--to-lire", "--legal"], { source: "EUR", target: "ITL" }],
  [["--from", "BEF", "--to", "ITL", "--euro-decimals", "3"], { source: "BEF", target: "ITL", euroDecimals: 3 }],
  [["--from", "EUR", "--to", "BGN", "--rounding", "up", "--decimals", "4"],
    { source: "EUR", target: "BGN", rounding: "up", decimals: 4 }],
];
for (const { code } of currencies()) {
  for (const rounding of ["half-up", "up"]) {
    pairs.push([["--legal", "--from", code, "--to", "EUR", "--rounding", rounding], { source: code, target: "EUR", rounding }]);
    pairs.push([["--legal", "--from", "EUR", "--to", code, "--rounding", rounding], { source: "EUR", target: code, rounding }]);
  }
  if (code !== "DEM") pairs.push([["--legal", "--from", code, "--to", "DEM"], { source: code, target: "DEM" }]);
}

test("the results and messages are valutrix-convert's", { skip: !CONVERT && "no VALUTRIX_CONVERT" }, () => {
  for (const [mark, locale, conventions] of [[".", "C", {}], [",", "it_IT.UTF-8", { thousandsSeparator: ".", groupsOfThree: true }]]) {
    const texts = referenceTexts().map((t) => t.replaceAll(".", mark));
    for (const [args, options] of pairs) {
      const expected = converter(args, texts, locale);
      const request = new Request({ ...options, mark, ...conventions });
      const batch = request.convertMany(texts);
      const what = `${locale} ${args.join(" ")}`;
      assert.deepEqual(batch.results, expected.results, what);
      assert.deepEqual(new Map(batch.failures.map((f) => [f.position, f.error.message])), expected.messages, what);
      texts.forEach((text, i) => {
        if (expected.results[i] === null) assert.throws(() => request.convert(text), { message: expected.messages.get(i) });
        else assert.equal(request.convert(text), expected.results[i], `${what}: ${text}`);
      });
      request.dispose();
    }
  }
});

test("the worked examples", () => {
  const cases = [
    ["100", { source: "BGN", target: "EUR" }, "51.13"],
    ["1.70", { source: "bgn", target: "eur" }, "0.87"],
    ["2000", { source: "BGN", target: "EUR" }, "1022.58"],
    ["2000", { source: "BGN", target: "EUR", rounding: "up" }, "1022.59"],
    ["150", { source: "EUR", target: "ITL" }, "290441"],
    ["150", { source: "EUR", target: "ITL", mode: "legacy" }, "290440"],
    ["1000", { source: "BEF", target: "ITL" }, "47999"],
    ["1000", { source: "BEF", target: "ITL", euroDecimals: 3 }, "47998"],
    ["1000", { source: "DEM", target: "ITL" }, "989999"],
    ["1,23456", { source: "EUR", target: "PTE", mark: "," }, "247,51"],
    ["10000", {}, "5.16"],
  ];
  for (const [text, options, result] of cases) assert.equal(convert(text, options), result, `${text} ${JSON.stringify(options)}`);
  assert.equal(convert(2000n, { source: "BGN", target: "EUR" }), "1022.58");
});

test("every kind of failure is a ConversionError with the converter's message", () => {
  const cases = [
    ["abc", {}, "amount", "'abc' is not a valid floating point value."],
    ["", { source: "BGN", target: "EUR" }, "amount", "'' is not a valid floating point value."],
    ["abc", { source: "EUR", target: "ITL", mode: "legacy" }, "amount", "Could not convert variant of type (String) into type (Double)"],
    ["1e400", { mode: "legacy" }, "floating-point", "Floating point overflow."],
    ["2e20", { mode: "legacy" }, "floating-point", "Invalid floating point operation."],
    ["1e400", {}, "range", "'1e400' is outside the range of the legal conversion (at most 1.78E20 lire)"],
    ["1e306", { source: "EUR", target: "ITL" }, "range", "'1e306' is outside the range of the legal conversion (at most 4.76E15 euro)"],
    ["1E30", { source: "DEM", target: "EUR" }, "range", "'1E30' is outside the range of the legal conversion (at most 1.80E17 DEM)"],
    ["€ 1", {}, "amount", "'€ 1' is not a valid floating point value."],
  ];
  for (const [text, options, kind, message] of cases) {
    assert.throws(() => convert(text, options), (e) => {
      assert.ok(e instanceof ConversionError && e instanceof Error);
      assert.deepEqual([e.name, e.kind, e.message, e.position], ["ConversionError", kind, message, undefined]);
      return true;
    });
    const { results, failures } = new Request(options).convertMany(["1", text]);
    assert.equal(results[1], null);
    assert.equal(failures.length, 1);
    assert.deepEqual([failures[0].position, failures[0].error.position, failures[0].error.kind, failures[0].error.message], [1, 1, kind, message]);
  }
  // A message longer than the result buffer, and one of many bytes in UTF-8.
  const long = "9".repeat(5000) + "x";
  assert.throws(() => convert(long), { message: `'${long}' is not a valid floating point value.` });
});

test("the audit is valutrix-convert --audit's", { skip: !CONVERT && "no VALUTRIX_CONVERT" }, () => {
  const texts = referenceTexts();
  for (const [args, options] of [
    [["--to-euro", "--audit"], { source: "ITL", target: "EUR" }],
    [["--to-lire", "--audit"], { source: "EUR", target: "ITL" }],
    [["--to-euro", "--audit", "--rounding", "up"], { source: "ITL", target: "EUR", rounding: "up" }],
  ]) {
    const expected = converter(args, texts, "C");
    const request = new Request(options);
    let compared = 0;
    texts.forEach((text, i) => {
      if (expected.results[i] === null) {
        assert.throws(() => request.audit(text), { name: "ConversionError", message: expected.messages.get(i) });
        return;
      }
      const { legacy, legal, same } = request.audit(text);
      assert.equal([legacy, legal, same ? "same" : "differs"].join("\t"), expected.results[i], `${args.join(" ")}: ${text}`);
      compared++;
    });
    assert.ok(compared > texts.length / 2);
    request.dispose();
  }
});

test("the audit gives both results and fails as the conversions do", () => {
  assert.deepEqual(audit("150", { source: "EUR", target: "ITL" }), { legacy: "290440", legal: "290441", same: false });
  assert.deepEqual(audit("1936,27", { mark: "," }), { legacy: "1", legal: "1,00", same: true });
  assert.deepEqual(audit(10000n, { rounding: "up" }), { legacy: "5.16", legal: "5.17", same: false });
  assert.throws(() => audit("1e400"), { name: "ConversionError", kind: "floating-point", message: "Floating point overflow." });
  const long = "x".repeat(1000);
  assert.throws(() => audit(long), { message: `'${long}' is not a valid floating point value.` });
  assert.throws(() => audit("100", { source: "BGN" }), { name: "RangeError", message: /only between lire/ });
  // A result after a long message is whole again.
  assert.deepEqual(audit("150", { source: "EUR", target: "ITL" }), { legacy: "290440", legal: "290441", same: false });
});

test("wrong arguments are refused with what is wrong", () => {
  for (const amount of [1.7, 100, null, undefined, {}, ["1"]]) {
    assert.throws(() => convert(amount, { source: "BGN" }), TypeError);
  }
  assert.throws(() => convert(1.7, { source: "BGN" }), /a number has already lost the digits/);
  const bad = [
    [{ source: "USD" }, RangeError, /unknown currency "USD"; the codes are ATS, BEF, .*, BGN, EUR/],
    [{ target: "XEU" }, RangeError, /unknown currency "XEU"/],
    [{ source: 7 }, TypeError, /source must be a currency code/],
    [{ source: "EUR", target: "EUR" }, RangeError, /the same/],
    [{ source: "BGN", mode: "legacy" }, RangeError, /only between lire/],
    [{ mode: "audit" }, RangeError, /mode must be/],
    [{ rounding: "down" }, RangeError, /rounding must be/],
    [{ mode: "legacy", rounding: "up" }, RangeError, /no rounding rule/],
    [{ decimals: 10 }, RangeError, /decimals must be an integer from 0 to 9/],
    [{ decimals: 1.5 }, RangeError, /decimals/],
    [{ source: "BGN", target: "DEM", euroDecimals: 2 }, RangeError, /euroDecimals must be an integer from 3/],
    [{ source: "BGN", euroDecimals: 3 }, RangeError, /two national currencies/],
    [{ mark: ".." }, RangeError, /mark must be one ASCII character/],
    [{ mark: "5" }, RangeError, /mark/],
  ];
  for (const [options, type, message] of bad) assert.throws(() => new Request(options), { name: type.name, message }, JSON.stringify(options));
  const disposed = new Request();
  disposed.dispose();
  assert.throws(() => disposed.convert("1"), /disposed/);
});

test("convertMany takes any iterable and keeps the positions", () => {
  const request = new Request({ source: "BGN", target: "EUR" });
  const texts = ["100", "abc", "1.70", "", "2000"];
  const generator = function* () { yield* texts; };
  for (const amounts of [texts, generator(), new Set(texts)]) {
    const { results, failures } = request.convertMany(amounts);
    assert.deepEqual(results, ["51.13", null, "0.87", null, "1022.58"]);
    assert.deepEqual(failures.map((f) => f.position), [1, 3]);
  }
  assert.deepEqual(request.convertMany([]), { results: [], failures: [] });
  // Many at once equal one by one.
  const many = Array.from({ length: 20000 }, (_, i) => `${(i * 7919) % 1000003}.${i % 100}`);
  assert.deepEqual(request.convertMany(many).results, many.map((t) => request.convert(t)));
});

test("the currency table and the version", () => {
  const table = currencies();
  assert.equal(table.length, 21);
  const bgn = table.find((c) => c.code === "BGN");
  assert.deepEqual(bgn, { code: "BGN", rate: "1.95583", decimals: 2, firstDay: "2026-01-01", name: "Bulgarian lev" });
  assert.equal(table.find((c) => c.code === "MTL").rate, "0.429300");
  assert.equal(version, process.env.VALUTRIX_VERSION ?? version);
});

test("the package holds its declarations and no more than it lists", () => {
  const root = new URL("../node_modules/valutrix/", import.meta.url);
  const manifest = JSON.parse(readFileSync(new URL("package.json", root), "utf8"));
  assert.equal(manifest.type, "module");
  assert.deepEqual(Object.keys(manifest.dependencies ?? {}), []);
  assert.equal(manifest.exports["."].types, "./index.d.ts");
  for (const file of manifest.files) assert.ok(existsSync(new URL(file, root)), file);
  const types = readFileSync(new URL("index.d.ts", root), "utf8");
  for (const name of ["class ConversionError", "class Request", "function audit", "function convert", "function currencies", "const version"]) {
    assert.ok(types.includes(`export ${name}`), name);
  }
});
