import { hexDigits, letter, pick, randomSourceFor, wholeNumber, type RandomSource } from "./seeded-random";

export const FIELD_CATEGORIES = [
  {
    category: "Identity",
    fields: [
      { id: "fullName", label: "Full Name" },
      { id: "firstName", label: "First Name" },
      { id: "lastName", label: "Last Name" },
      { id: "username", label: "Username" },
      { id: "email", label: "Email" },
      { id: "password", label: "Password" },
      { id: "uuid", label: "UUID" },
      { id: "employeeId", label: "Employee ID" },
    ],
  },
  {
    category: "Contact",
    fields: [
      { id: "phone", label: "Phone Number" },
      { id: "mobile", label: "Mobile" },
      { id: "address", label: "Address" },
      { id: "city", label: "City" },
      { id: "province", label: "Province / State" },
      { id: "zip", label: "ZIP Code" },
      { id: "country", label: "Country" },
    ],
  },
  {
    category: "Dates",
    fields: [
      { id: "isoDate", label: "ISO Date" },
      { id: "isoDateTime", label: "ISO DateTime" },
      { id: "futureDate", label: "Future Date" },
      { id: "pastDate", label: "Past Date" },
      { id: "birthdate", label: "Birthdate" },
      { id: "unixTimestamp", label: "Unix Timestamp" },
    ],
  },
  {
    category: "Numbers",
    fields: [
      { id: "integer", label: "Integer" },
      { id: "decimal", label: "Decimal" },
      { id: "currency", label: "Currency" },
      { id: "percentage", label: "Percentage" },
    ],
  },
  {
    category: "Internet",
    fields: [
      { id: "url", label: "URL" },
      { id: "domain", label: "Domain" },
      { id: "ipv4", label: "IPv4" },
      { id: "ipv6", label: "IPv6" },
      { id: "mac", label: "MAC Address" },
    ],
  },
  {
    category: "Business",
    fields: [
      { id: "company", label: "Company" },
      { id: "department", label: "Department" },
      { id: "jobTitle", label: "Job Title" },
    ],
  },
  {
    category: "QA Data",
    fields: [
      { id: "customerId", label: "Customer ID" },
      { id: "orderId", label: "Order ID" },
      { id: "invoiceNumber", label: "Invoice Number" },
      { id: "sku", label: "Product SKU" },
      { id: "trackingNumber", label: "Tracking Number" },
      { id: "sessionId", label: "Session ID" },
    ],
  },
] as const;

export type FieldId = (typeof FIELD_CATEGORIES)[number]["fields"][number]["id"];

export interface Field {
  id: FieldId;
  label: string;
}

export const ALL_FIELDS: readonly Field[] = FIELD_CATEGORIES.flatMap((group): readonly Field[] => group.fields);

export const DEFAULT_FIELDS: readonly FieldId[] = ["fullName", "email", "phone", "country", "company"];

export function fieldCategoriesMatching(search: string): { category: string; fields: readonly Field[] }[] {
  const needle = search.trim().toLowerCase();
  return FIELD_CATEGORIES.map((group) => ({
    category: group.category,
    fields: group.fields.filter((field) => field.label.toLowerCase().includes(needle)),
  })).filter((group) => group.fields.length > 0);
}

export const noFieldsMatchText = (search: string) => `No fields match "${search}".`;

// ---- Locales -------------------------------------------------------------

const FAMILIES = {
  western: {
    first: ["James", "Mary", "Robert", "Patricia", "John", "Jennifer", "Michael", "Linda", "Oliver", "Emma"],
    last: ["Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Wilson", "Taylor"],
    companies: ["Initech", "Globex", "Acme Corp", "Umbrella Inc", "Stark Industries"],
  },
  eastAsian: {
    first: ["Haruto", "Yui", "Sota", "Aoi", "Ren", "Sakura", "Minjun", "Seoyeon", "Wei", "Ling"],
    last: ["Sato", "Suzuki", "Takahashi", "Tanaka", "Kim", "Park", "Lee", "Wang", "Zhang", "Chen"],
    companies: ["Nakano KK", "Sora Systems", "Hanwha Tech", "Zhongxin Digital"],
  },
  southAsian: {
    first: ["Aarav", "Vivaan", "Ananya", "Diya", "Rohan", "Priya", "Farhan", "Ayesha", "Arjun", "Nisha"],
    last: ["Sharma", "Patel", "Khan", "Gupta", "Singh", "Reddy", "Iqbal", "Rahman", "Das", "Verma"],
    companies: ["Sharma Softworks", "Ganges Digital", "Indus Systems", "Everest Technologies"],
  },
  latin: {
    first: ["Santiago", "Sofía", "Mateo", "Valentina", "Juan", "María", "Carlos", "Camila", "Diego", "Lucía"],
    last: ["García", "Rodríguez", "Martínez", "López", "González", "Pérez", "Sánchez", "Torres", "Ramírez", "Flores"],
    companies: ["Andina Soluciones", "Delta Sistemas", "Costa Digital", "Grupo Zenith"],
  },
} as const;

type FamilyId = keyof typeof FAMILIES;
type ZipRule = (random: RandomSource) => string;

const digitsBetween = (lo: number, hi: number): ZipRule => (random) => String(wholeNumber(random, lo, hi));

const GENERIC_CITIES = ["Central District", "Riverside", "Uptown", "Lakeside", "Hillview", "Greenfield", "Northgate", "Fairview"];
const GENERIC_PROVINCES = ["Central Province", "Northern Region", "Southern District", "Eastern Zone", "Western County"];
const GENERIC_MAIL = ["gmail.com", "yahoo.com", "outlook.com"];

interface LocaleDetails {
  cities: readonly string[];
  provinces: readonly string[];
  phone: string;
  zip: ZipRule;
  companies?: readonly string[];
  mail: readonly string[];
}

const LOCALE_DETAILS: Partial<Record<string, LocaleDetails>> = {
  US: {
    cities: ["New York", "Los Angeles", "Chicago", "Houston", "Phoenix", "Seattle"],
    provinces: ["California", "Texas", "New York", "Florida", "Washington"],
    phone: "+1 ###-###-####",
    zip: digitsBetween(10000, 99999),
    mail: ["gmail.com", "yahoo.com", "outlook.com"],
  },
  GB: {
    cities: ["London", "Manchester", "Birmingham", "Leeds", "Bristol", "Glasgow"],
    provinces: ["Greater London", "West Midlands", "Yorkshire", "Scotland"],
    phone: "+44 7### ######",
    zip: (random) => {
      const area = letter(random);
      const district = wholeNumber(random, 1, 9);
      const sector = wholeNumber(random, 1, 9);
      return `${area}${district} ${sector}${letter(random)}${letter(random)}`;
    },
    mail: ["gmail.com", "outlook.com", "btinternet.com"],
  },
  PH: {
    cities: ["Manila", "Quezon City", "Cebu City", "Davao City", "Makati", "Baguio"],
    provinces: ["Metro Manila", "Cebu", "Davao del Sur", "Laguna", "Bulacan"],
    phone: "+63 9## ### ####",
    zip: digitsBetween(1000, 9999),
    companies: ["Tevarion", "Manila Digital", "Cebu Tech Co", "Isla Systems"],
    mail: ["gmail.com", "yahoo.com"],
  },
  JP: {
    cities: ["Tokyo", "Osaka", "Yokohama", "Nagoya", "Sapporo", "Kyoto"],
    provinces: ["Tokyo-to", "Osaka-fu", "Kanagawa", "Aichi", "Hokkaido"],
    phone: "+81 90-####-####",
    zip: (random) => {
      const head = wholeNumber(random, 100, 999);
      return `${head}-${wholeNumber(random, 1000, 9999)}`;
    },
    mail: ["gmail.com", "yahoo.co.jp", "docomo.ne.jp"],
  },
  DE: {
    cities: ["Berlin", "Munich", "Hamburg", "Cologne", "Frankfurt", "Stuttgart"],
    provinces: ["Bavaria", "Hesse", "Saxony", "Berlin", "Bremen"],
    phone: "+49 15# ########",
    zip: digitsBetween(10000, 99999),
    companies: ["Braun GmbH", "Nordwind AG", "Schmidt Systeme", "Rheinwerk Digital"],
    mail: ["gmail.com", "web.de", "gmx.de"],
  },
};

export const LOCALES = [
  { id: "US", flag: "🇺🇸", name: "United States", family: "western" },
  { id: "GB", flag: "🇬🇧", name: "United Kingdom", family: "western" },
  { id: "PH", flag: "🇵🇭", name: "Philippines", family: "western" },
  { id: "JP", flag: "🇯🇵", name: "Japan", family: "eastAsian" },
  { id: "DE", flag: "🇩🇪", name: "Germany", family: "western" },
  { id: "AU", flag: "🇦🇺", name: "Australia", family: "western", callingCode: "61" },
  { id: "CA", flag: "🇨🇦", name: "Canada", family: "western", callingCode: "1" },
  { id: "IN", flag: "🇮🇳", name: "India", family: "southAsian", callingCode: "91" },
  { id: "FR", flag: "🇫🇷", name: "France", family: "western", callingCode: "33" },
  { id: "BR", flag: "🇧🇷", name: "Brazil", family: "latin", callingCode: "55" },
] as const satisfies readonly { id: string; flag: string; name: string; family: FamilyId; callingCode?: string }[];

export type LocaleId = (typeof LOCALES)[number]["id"];

interface LocalePools {
  first: readonly string[];
  last: readonly string[];
  cities: readonly string[];
  provinces: readonly string[];
  phone: string;
  zip: ZipRule;
  companies: readonly string[];
  mail: readonly string[];
  country: string;
}

function localePools(id: LocaleId): LocalePools {
  const locale = LOCALES.find((item) => item.id === id) ?? LOCALES[0];
  const family = FAMILIES[locale.family];
  const details = LOCALE_DETAILS[locale.id];
  const callingCode = "callingCode" in locale ? locale.callingCode : "";
  return {
    first: family.first,
    last: family.last,
    cities: details?.cities ?? GENERIC_CITIES,
    provinces: details?.provinces ?? GENERIC_PROVINCES,
    phone: details?.phone ?? `+${callingCode} ### ### ####`,
    zip: details?.zip ?? digitsBetween(10000, 99999),
    companies: details?.companies ?? family.companies,
    mail: details?.mail ?? GENERIC_MAIL,
    country: locale.name,
  };
}

// ---- Options -------------------------------------------------------------

export const OUTPUT_FORMATS = [
  { id: "table", label: "Table" },
  { id: "json", label: "JSON" },
  { id: "csv", label: "CSV" },
  { id: "sql", label: "SQL INSERT" },
  { id: "xml", label: "XML" },
  { id: "yaml", label: "YAML" },
] as const;

export type OutputFormat = (typeof OUTPUT_FORMATS)[number]["id"];

export const RATES = [0, 10, 20, 30, 50] as const;

export const INVALID_MODES = ["Valid", "Invalid", "Mixed"] as const;
export type InvalidMode = (typeof INVALID_MODES)[number];

export const MAX_ROWS = 500;

// A typed number: empty, not a number or 0 takes the default; the rest is held to the bounds.
function boundedWhole(text: string, fallback: number, lo: number, hi: number): number {
  const number = Math.trunc(Number(text));
  if (text.trim() === "" || Number.isNaN(number) || number === 0) return fallback;
  return Math.min(hi, Math.max(lo, number));
}

export const rowCount = (text: string) => boundedWhole(text, 1, 1, MAX_ROWS);
export const passwordLength = (text: string) => boundedWhole(text, 12, 4, 64);

function numberOr(text: string, fallback: number): number {
  const number = Number(text);
  return text.trim() === "" || !Number.isFinite(number) ? fallback : number;
}

// A range typed the wrong way round is taken in order, so it still means the
// span between the two numbers; `swapped` lets the page say so.
export function numberRange(minText: string, maxText: string): { min: number; max: number; swapped: boolean } {
  const a = numberOr(minText, 0);
  const b = numberOr(maxText, 1000);
  return a <= b ? { min: a, max: b, swapped: false } : { min: b, max: a, swapped: true };
}

export interface TestDataOptions {
  fields: readonly FieldId[];
  count: number;
  locale: LocaleId;
  passwordLength: number;
  min: number;
  max: number;
  nullRate: number;
  duplicateRate: number;
  mode: InvalidMode;
  seed: string;
}

export type Cell = string | null;

export interface TestDataResult {
  columns: readonly Field[];
  rows: readonly (readonly Cell[])[];
}

// ---- Values --------------------------------------------------------------

const STREETS = ["Main St", "Oak Ave", "1st St", "Park Rd", "Market St"];
const URL_WORDS = ["example", "acme", "testsite"];
const TLDS = ["com", "io", "dev", "app", "net"];
const URL_PATHS = ["page", "product", "docs"];
const DEPARTMENTS = ["Engineering", "Quality Assurance", "Product", "Customer Support", "Sales", "Finance", "Human Resources"];
const JOB_TITLES = ["QA Engineer", "Software Engineer", "Product Manager", "DevOps Engineer", "UX Designer", "Data Analyst", "Support Specialist"];
const TRACKING_PREFIXES = ["1Z", "TRK", "PKG"];
const PASSWORD_ALPHABET = [..."abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789!@#$%^&*"];

const INVALID_NUMBER = ["NaN", "-", "abc"];
const INVALID_PHONE = ["abc123", "123", "NULL", "+", "phone-number"];
const INVALID_VALUES: Partial<Record<FieldId, readonly string[]>> = {
  email: ["john@", "@", "john.example", "not-an-email", "user@@domain..com"],
  phone: INVALID_PHONE,
  mobile: INVALID_PHONE,
  zip: ["", "N/A", "?????"],
  integer: INVALID_NUMBER,
  decimal: INVALID_NUMBER,
  unixTimestamp: INVALID_NUMBER,
  uuid: ["not-a-uuid"],
  url: ["not a url"],
  domain: ["not a url"],
  ipv4: ["999.999.999.999"],
};

const MIXED_INVALID_SHARE = 0.35;
const DAY_MS = 86_400_000;

interface RowContext {
  random: RandomSource;
  pools: LocalePools;
  first: string;
  last: string;
  options: TestDataOptions;
  now: number;
}

const dayOffset = ({ random, now }: RowContext, lo: number, hi: number) => new Date(now + wholeNumber(random, lo, hi) * DAY_MS);
const isoDay = (date: Date) => date.toISOString().slice(0, 10);
const hexGroups = (random: RandomSource, groups: number, size: number) =>
  Array.from({ length: groups }, () => hexDigits(random, size)).join(":");

function phoneNumber(random: RandomSource, pattern: string): string {
  let text = "";
  for (const char of pattern) text += char === "#" ? String(wholeNumber(random, 0, 9)) : char;
  return text;
}

function uuidValue(random: RandomSource): string {
  const h = hexDigits(random, 32);
  return `${h.slice(0, 8)}-${h.slice(8, 12)}-4${h.slice(13, 16)}-a${h.slice(17, 20)}-${h.slice(20, 32)}`;
}

const VALID: Record<FieldId, (row: RowContext) => string> = {
  fullName: ({ first, last }) => `${first} ${last}`,
  firstName: ({ first }) => first,
  lastName: ({ last }) => last,
  username: ({ random, first, last }) => `${first.toLowerCase()}.${last.toLowerCase()}${wholeNumber(random, 1, 999)}`,
  email: ({ random, pools, first, last }) => {
    const domain = pick(random, pools.mail);
    return `${first.toLowerCase()}.${last.toLowerCase()}${wholeNumber(random, 1, 99)}@${domain}`;
  },
  password: ({ random, options }) => Array.from({ length: options.passwordLength }, () => pick(random, PASSWORD_ALPHABET)).join(""),
  uuid: ({ random }) => uuidValue(random),
  employeeId: ({ random }) => `EMP-${wholeNumber(random, 10000, 99999)}`,
  phone: ({ random, pools }) => phoneNumber(random, pools.phone),
  mobile: ({ random, pools }) => phoneNumber(random, pools.phone),
  address: ({ random }) => {
    const number = wholeNumber(random, 1, 300);
    return `${number} ${pick(random, STREETS)}`;
  },
  city: ({ random, pools }) => pick(random, pools.cities),
  province: ({ random, pools }) => pick(random, pools.provinces),
  zip: ({ random, pools }) => pools.zip(random),
  country: ({ pools }) => pools.country,
  isoDate: (row) => isoDay(dayOffset(row, -365, 365)),
  isoDateTime: (row) => dayOffset(row, -365, 365).toISOString(),
  futureDate: (row) => isoDay(dayOffset(row, 1, 365)),
  pastDate: (row) => isoDay(dayOffset(row, -365, -1)),
  birthdate: (row) => isoDay(dayOffset(row, -25550, -6570)),
  unixTimestamp: (row) => String(Math.floor(dayOffset(row, -365, 365).getTime() / 1000)),
  integer: ({ random, options }) => String(wholeNumber(random, Math.round(options.min), Math.round(options.max))),
  decimal: ({ random, options }) => (wholeNumber(random, Math.round(options.min * 100), Math.round(options.max * 100)) / 100).toFixed(2),
  currency: ({ random }) => {
    const dollars = wholeNumber(random, 1, 9999);
    return `$${dollars}.${String(wholeNumber(random, 0, 99)).padStart(2, "0")}`;
  },
  percentage: ({ random }) => `${wholeNumber(random, 0, 100)}%`,
  url: ({ random }) => {
    const word = pick(random, URL_WORDS);
    const tld = pick(random, TLDS);
    return `https://www.${word}.${tld}/${pick(random, URL_PATHS)}`;
  },
  domain: ({ random }) => {
    const word = pick(random, URL_WORDS);
    return `${word}.${pick(random, TLDS)}`;
  },
  ipv4: ({ random }) => {
    const parts = [wholeNumber(random, 1, 255), wholeNumber(random, 0, 255), wholeNumber(random, 0, 255), wholeNumber(random, 1, 254)];
    return parts.join(".");
  },
  ipv6: ({ random }) => hexGroups(random, 8, 4),
  mac: ({ random }) => hexGroups(random, 6, 2).toUpperCase(),
  company: ({ random, pools }) => pick(random, pools.companies),
  department: ({ random }) => pick(random, DEPARTMENTS),
  jobTitle: ({ random }) => pick(random, JOB_TITLES),
  customerId: ({ random }) => `CUST-${wholeNumber(random, 100000, 999999)}`,
  orderId: ({ random }) => `ORD-${wholeNumber(random, 100000, 999999)}`,
  invoiceNumber: ({ random, now }) => `INV-${new Date(now).getFullYear()}-${wholeNumber(random, 1000, 9999)}`,
  sku: ({ random }) => `SKU-${hexDigits(random, 6).toUpperCase()}`,
  trackingNumber: ({ random }) => {
    const prefix = pick(random, TRACKING_PREFIXES);
    return `${prefix}${wholeNumber(random, 100000000, 999999999)}`;
  },
  sessionId: ({ random }) => hexDigits(random, 24),
};

function invalidValue(random: RandomSource, field: FieldId): string {
  const list = INVALID_VALUES[field] ?? ["INVALID"];
  return list.length > 1 ? pick(random, list) : list[0];
}

// Draws are taken in a fixed order (rates of 0 still draw) so that a seed
// replays the same rows for the same options on the same day.
export function generateTestData(options: TestDataOptions, now = Date.now(), random: RandomSource = randomSourceFor(options.seed)): TestDataResult | null {
  const wanted = new Set(options.fields);
  const columns = ALL_FIELDS.filter((field) => wanted.has(field.id));
  if (columns.length === 0) return null;
  const pools = localePools(options.locale);
  const rows: (readonly Cell[])[] = [];
  for (let n = 0; n < options.count; n++) {
    if (rows.length > 0 && 100 * random() < options.duplicateRate) {
      rows.push(pick(random, rows));
      continue;
    }
    const first = pick(random, pools.first);
    const last = pick(random, pools.last);
    const row: RowContext = { random, pools, first, last, options, now };
    rows.push(
      columns.map(({ id }) => {
        if (100 * random() < options.nullRate) return null;
        const invalid = options.mode === "Invalid" || (options.mode === "Mixed" && random() < MIXED_INVALID_SHARE);
        return invalid ? invalidValue(random, id) : VALID[id](row);
      }),
    );
  }
  return { columns, rows };
}

// ---- Output formats ------------------------------------------------------

const csvField = (text: string) => (/[",\r\n]/.test(text) ? `"${text.replaceAll('"', '""')}"` : text);

export function toCsv({ columns, rows }: TestDataResult): string {
  const lines = [columns.map((column) => csvField(column.label)).join(",")];
  for (const row of rows) lines.push(row.map((cell) => (cell === null ? "NULL" : csvField(cell))).join(","));
  return lines.join("\n");
}

export function toJson({ columns, rows }: TestDataResult): string {
  const records = rows.map((row) => Object.fromEntries(columns.map((column, i) => [column.label, row[i]])));
  return JSON.stringify(records, null, 2);
}

export const sqlColumnName = (label: string) => `\`${label.replace(/\s+/g, "_").toLowerCase()}\``;

export function toSql({ columns, rows }: TestDataResult): string {
  const values = rows.map((row) => `(${row.map((cell) => (cell === null ? "NULL" : `'${cell.replaceAll("'", "''")}'`)).join(", ")})`);
  return `INSERT INTO \`test_data\` (${columns.map((column) => sqlColumnName(column.label)).join(", ")}) VALUES\n${values.join(",\n")};`;
}

// The label without its white space; any character an XML name cannot hold
// ("Province / State" has a slash) becomes "_".
export function xmlTagName(label: string): string {
  const name = label.replace(/\s+/g, "").replace(/[^A-Za-z0-9_.-]/g, "_");
  return /^[A-Za-z_]/.test(name) ? name : `_${name}`;
}

const xmlText = (text: string) => text.replaceAll("&", "&amp;").replaceAll("<", "&lt;").replaceAll(">", "&gt;");

export function toXml({ columns, rows }: TestDataResult): string {
  const tags = columns.map((column) => xmlTagName(column.label));
  const lines = ["<records>"];
  for (const row of rows) {
    lines.push("  <record>");
    row.forEach((cell, i) => lines.push(`    <${tags[i]}>${cell === null ? "" : xmlText(cell)}</${tags[i]}>`));
    lines.push("  </record>");
  }
  lines.push("</records>");
  return lines.join("\n");
}

export function toYaml({ columns, rows }: TestDataResult): string {
  const lines: string[] = [];
  for (const row of rows) {
    row.forEach((cell, i) => lines.push(`${i === 0 ? "- " : "  "}${columns[i].label}: ${cell === null ? "null" : JSON.stringify(cell)}`));
  }
  return lines.join("\n");
}

export function formatTestData(result: TestDataResult, format: OutputFormat): string {
  switch (format) {
    case "json":
      return toJson(result);
    case "sql":
      return toSql(result);
    case "xml":
      return toXml(result);
    case "yaml":
      return toYaml(result);
    default:
      return toCsv(result);
  }
}

export const downloadExtension = (format: OutputFormat) => (format === "table" ? "csv" : format);
export const copyLabel = (format: OutputFormat) => (format === "table" ? "Copy CSV" : `Copy ${format.toUpperCase()}`);
export const rowCountText = (count: number) => `${count} ${count === 1 ? "row" : "rows"}`;
