// The npm package's conversion beside the native software back-end: the
// median time a text of Request.convert over the C benchmarks' corpora, run
// in one process, to be set beside valutrix-lib-bench-soft's LibraryCall:
//   node bench/js_bench.mjs PACKAGE_DIR LIRE_TEXTS EURO_TEXTS
import { readFileSync } from "node:fs";
import { pathToFileURL } from "node:url";

const [packageDir, lirePath, euroPath] = process.argv.slice(2);
const { Request } = await import(pathToFileURL(`${packageDir}/index.js`).href);
const lire = readFileSync(lirePath, "ascii").split("\n").filter(Boolean);
const euro = readFileSync(euroPath, "ascii").split("\n").filter(Boolean);

const cases = [
  ["ITL->EUR legacy", { source: "ITL", target: "EUR", mode: "legacy" }, lire],
  ["ITL->EUR legal", { source: "ITL", target: "EUR" }, lire],
  ["EUR->ITL legacy", { source: "EUR", target: "ITL", mode: "legacy" }, euro],
  ["BGN->EUR legal", { source: "BGN", target: "EUR" }, lire],
];
const rounds = 200;
for (const [name, options, texts] of cases) {
  const request = new Request(options);
  const times = [];
  let sink = 0;
  for (let r = 0; r < 9; r++) {
    const start = process.hrtime.bigint();
    for (let k = 0; k < rounds; k++) for (const t of texts) sink += request.convert(t).length;
    times.push(Number(process.hrtime.bigint() - start) / (rounds * texts.length));
  }
  times.sort((a, b) => a - b);
  console.log(`js ${name}: ${times[4].toFixed(1)} ns a text (${sink > 0 ? "ok" : ""})`);
}
