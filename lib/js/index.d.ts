// Types of the valutrix package (index.js).

/**
 * "amount": not an amount; "range": beyond the legal range; "floating-point":
 * a floating-point fault of the legacy arithmetic ("Floating point overflow.").
 */
export type FailureKind = "amount" | "range" | "floating-point";

export class ConversionError extends Error {
  readonly name: "ConversionError";
  readonly kind: FailureKind;
  /** The index in convertMany's amounts; undefined for convert. */
  readonly position: number | undefined;
}

export interface Currency {
  /** "BGN" */
  code: string;
  /** Units per euro, every digit as fixed: "1.95583" */
  rate: string;
  /** Of a result in this currency. */
  decimals: number;
  /** In the euro: "2026-01-01" */
  firstDay: string;
  /** In English: "Bulgarian lev" */
  name: string;
}

export interface RequestOptions {
  /** A currency code in any letter case, "EUR" or one of currencies(); default "ITL". */
  source?: string;
  /** Default "EUR". */
  target?: string;
  /** "legal" (the regulation's result, the default) or "legacy" (the window's, lire and euro only). */
  mode?: "legal" | "legacy";
  /** "half-up" (the default) or "up" (any remainder raises the magnitude, as for pay). */
  rounding?: "half-up" | "up";
  /** 0 to 9; null: the target's own. */
  decimals?: number | null;
  /** 3 to 9: the euro amount between two national currencies rounded; null: exact. */
  euroDecimals?: number | null;
  /** The decimal mark of amounts and results, one ASCII character; default ".". */
  mark?: string;
  /** Legacy euro texts: the decimal point they are read by first; default the mark. */
  decimalPoint?: string;
  /** Legacy euro texts: the thousands separator; default none. */
  thousandsSeparator?: string;
  groupsOfThree?: boolean;
}

/** An amount text, or an integer amount. Numbers are refused: they have lost digits already. */
export type Amount = string | bigint;

export interface Failure {
  position: number;
  error: ConversionError;
}

export interface Batch {
  /** In the order of the amounts; null where one failed. */
  results: (string | null)[];
  failures: Failure[];
}

/** Both results of an amount between lire and euro. */
export interface Audit {
  /** The legacy result, the window's: "290440" */
  legacy: string;
  /** The legal result: "290441" */
  legal: string;
  /** Whether they are the same amount ("1" and "1.00" are). */
  same: boolean;
}

export class Request {
  constructor(options?: RequestOptions);
  readonly source: string;
  readonly target: string;
  readonly mode: "legal" | "legacy";
  readonly rounding: "half-up" | "up";
  readonly decimals: number | null;
  readonly euroDecimals: number | null;
  readonly mark: string;
  /** The result text; throws ConversionError. */
  convert(amount: Amount): string;
  convertMany(amounts: Iterable<Amount>): Batch;
  /** Both results, lire and euro only (the mode does not count); throws ConversionError. */
  audit(amount: Amount): Audit;
  /** Frees the request's memory now rather than when it is collected. */
  dispose(): void;
}

/** The result of one amount under new Request(options). */
export function convert(amount: Amount, options?: RequestOptions): string;

/** Both results of one amount between lire and euro under new Request(options). */
export function audit(amount: Amount, options?: RequestOptions): Audit;

export function currencies(): Currency[];

/** The library's version: "1.1.0". */
export const version: string;
