import { describe, expect, test } from "vitest";
import { mulberry32, seedState } from "./seeded-random";
import {
  ALL_FIELDS,
  fieldCategoriesMatching,
  formatTestData,
  generateTestData,
  numberRange,
  passwordLength,
  rowCount,
  toCsv,
  type FieldId,
  type LocaleId,
  type TestDataOptions,
} from "./test-data";

const NOW = Date.UTC(2026, 6, 7, 9, 15);
const DAY = 86_400_000;

const options = (overrides: Partial<TestDataOptions>): TestDataOptions => ({
  fields: ["fullName"],
  count: 10,
  locale: "US",
  passwordLength: 12,
  min: 0,
  max: 1000,
  nullRate: 0,
  duplicateRate: 0,
  mode: "Valid",
  seed: "seed",
  ...overrides,
});

const column = (overrides: Partial<TestDataOptions>, now = NOW) => generateTestData(options(overrides), now)!.rows.map((row) => row[0]);

describe("the seeded source", () => {
  test("abc gives its known state and first draws, and the row Oliver Brown", () => {
    expect(seedState("abc")).toBe(0x03059229);
    const random = mulberry32(seedState("abc"));
    expect([random(), random(), random()].map((draw) => draw * 2 ** 32)).toEqual([3606723391, 1591918182, 860008510]);
    expect(column({ seed: "abc", count: 1 })).toEqual(["Oliver Brown"]);
  });

  test("the same seed, options and day give the same rows; a new day moves the dates", () => {
    const dated = { seed: "day", fields: ["isoDate", "email"] as FieldId[] };
    const first = generateTestData(options(dated), NOW)!;
    expect(generateTestData(options(dated), NOW)).toEqual(first);
    const next = generateTestData(options(dated), NOW + DAY)!;
    // Email comes first in catalogue order.
    expect(next.rows.map((row) => row[0])).toEqual(first.rows.map((row) => row[0]));
    next.rows.forEach((row, i) => expect(Date.parse(row[1]!) - Date.parse(first.rows[i][1]!)).toBe(DAY));
  });

  test("no seed draws differently each time", () => {
    expect(column({ seed: "", count: 20, fields: ["uuid"] })).not.toEqual(column({ seed: "", count: 20, fields: ["uuid"] }));
  });
});

describe("golden output", () => {
  const result = generateTestData(
    options({
      fields: ["integer", "zip", "email", "fullName", "province", "isoDate"],
      count: 4,
      locale: "GB",
      nullRate: 20,
      duplicateRate: 20,
      mode: "Mixed",
      seed: "qa-seed",
    }),
    NOW,
  )!;

  test("CSV keeps catalogue order and writes nulls as NULL", () => {
    expect(formatTestData(result, "csv")).toBe(
      [
        "Full Name,Email,Province / State,ZIP Code,ISO Date,Integer",
        "NULL,NULL,Greater London,P9 1SI,2026-09-18,abc",
        "NULL,oliver.taylor44@btinternet.com,INVALID,?????,INVALID,abc",
        "Patricia Jones,patricia.jones94@btinternet.com,Scotland,?????,2026-12-10,943",
        "Robert Johnson,NULL,INVALID,T2 3EU,2026-04-02,abc",
      ].join("\n"),
    );
    expect(formatTestData(result, "table")).toBe(formatTestData(result, "csv"));
  });

  test("SQL INSERT", () => {
    expect(formatTestData(result, "sql")).toBe(
      [
        "INSERT INTO `test_data` (`full_name`, `email`, `province_/_state`, `zip_code`, `iso_date`, `integer`) VALUES",
        "(NULL, NULL, 'Greater London', 'P9 1SI', '2026-09-18', 'abc'),",
        "(NULL, 'oliver.taylor44@btinternet.com', 'INVALID', '?????', 'INVALID', 'abc'),",
        "('Patricia Jones', 'patricia.jones94@btinternet.com', 'Scotland', '?????', '2026-12-10', '943'),",
        "('Robert Johnson', NULL, 'INVALID', 'T2 3EU', '2026-04-02', 'abc');",
      ].join("\n"),
    );
  });

  test("XML with valid element names, YAML and JSON", () => {
    const xml = formatTestData(result, "xml").split("\n");
    expect(xml.slice(0, 9)).toEqual([
      "<records>",
      "  <record>",
      "    <FullName></FullName>",
      "    <Email></Email>",
      "    <Province_State>Greater London</Province_State>",
      "    <ZIPCode>P9 1SI</ZIPCode>",
      "    <ISODate>2026-09-18</ISODate>",
      "    <Integer>abc</Integer>",
      "  </record>",
    ]);
    expect(xml.at(-1)).toBe("</records>");
    expect(formatTestData(result, "yaml").split("\n").slice(0, 7)).toEqual([
      "- Full Name: null",
      "  Email: null",
      '  Province / State: "Greater London"',
      '  ZIP Code: "P9 1SI"',
      '  ISO Date: "2026-09-18"',
      '  Integer: "abc"',
      "- Full Name: null",
    ]);
    expect(JSON.parse(formatTestData(result, "json"))[2]).toEqual({
      "Full Name": "Patricia Jones",
      Email: "patricia.jones94@btinternet.com",
      "Province / State": "Scotland",
      "ZIP Code": "?????",
      "ISO Date": "2026-12-10",
      Integer: "943",
    });
  });

  test("text that needs it is escaped or quoted", () => {
    const tricky = { columns: [ALL_FIELDS[0]], rows: [["a,b"], ['say "hi"'], ["line\rend"], ["<O'Neil & co>"]] };
    expect(toCsv(tricky).split("\n").slice(1)).toEqual(['"a,b"', '"say ""hi"""', '"line\rend"', "<O'Neil & co>"]);
    expect(formatTestData(tricky, "sql").split("\n")[4]).toBe("('<O''Neil & co>');");
    expect(formatTestData(tricky, "xml")).toContain("<FullName>&lt;O'Neil &amp; co&gt;</FullName>");
  });
});

describe("valid values", () => {
  const cases: { field: FieldId; locale?: LocaleId; pattern: RegExp }[] = [
    { field: "fullName", locale: "BR", pattern: /^\p{Lu}\p{Ll}+ \p{Lu}\p{Ll}+$/u },
    { field: "username", pattern: /^[a-z]+\.[a-z]+[1-9]\d{0,2}$/ },
    { field: "email", locale: "JP", pattern: /^[a-z]+\.[a-z]+[1-9]\d?@(gmail\.com|yahoo\.co\.jp|docomo\.ne\.jp)$/ },
    { field: "password", pattern: /^[A-Za-z0-9!@#$%^&*]{12}$/ },
    { field: "uuid", pattern: /^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-a[0-9a-f]{3}-[0-9a-f]{12}$/ },
    { field: "employeeId", pattern: /^EMP-[1-9]\d{4}$/ },
    { field: "phone", locale: "US", pattern: /^\+1 \d{3}-\d{3}-\d{4}$/ },
    { field: "phone", locale: "GB", pattern: /^\+44 7\d{3} \d{6}$/ },
    { field: "mobile", locale: "PH", pattern: /^\+63 9\d{2} \d{3} \d{4}$/ },
    { field: "phone", locale: "JP", pattern: /^\+81 90-\d{4}-\d{4}$/ },
    { field: "phone", locale: "DE", pattern: /^\+49 15\d \d{8}$/ },
    { field: "phone", locale: "IN", pattern: /^\+91 \d{3} \d{3} \d{4}$/ },
    { field: "address", pattern: /^([1-9]\d?|[12]\d\d|300) (Main St|Oak Ave|1st St|Park Rd|Market St)$/ },
    { field: "city", locale: "FR", pattern: /^(Central District|Riverside|Uptown|Lakeside|Hillview|Greenfield|Northgate|Fairview)$/ },
    { field: "zip", locale: "US", pattern: /^[1-9]\d{4}$/ },
    { field: "zip", locale: "GB", pattern: /^[A-Z][1-9] [1-9][A-Z]{2}$/ },
    { field: "zip", locale: "PH", pattern: /^[1-9]\d{3}$/ },
    { field: "zip", locale: "JP", pattern: /^[1-9]\d{2}-[1-9]\d{3}$/ },
    { field: "country", locale: "CA", pattern: /^Canada$/ },
    { field: "isoDate", pattern: /^20(25|26|27)-\d{2}-\d{2}$/ },
    { field: "isoDateTime", pattern: /^20(25|26|27)-\d{2}-\d{2}T09:15:00\.000Z$/ },
    { field: "unixTimestamp", pattern: /^1[78]\d{8}$/ },
    { field: "decimal", pattern: /^\d{1,4}\.\d{2}$/ },
    { field: "currency", pattern: /^\$[1-9]\d{0,3}\.\d{2}$/ },
    { field: "percentage", pattern: /^(\d{1,2}|100)%$/ },
    { field: "url", pattern: /^https:\/\/www\.(example|acme|testsite)\.(com|io|dev|app|net)\/(page|product|docs)$/ },
    { field: "domain", pattern: /^(example|acme|testsite)\.(com|io|dev|app|net)$/ },
    { field: "ipv4", pattern: /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]\d?)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$/ },
    { field: "ipv6", pattern: /^[0-9a-f]{4}(:[0-9a-f]{4}){7}$/ },
    { field: "mac", pattern: /^[0-9A-F]{2}(:[0-9A-F]{2}){5}$/ },
    { field: "company", locale: "DE", pattern: /^(Braun GmbH|Nordwind AG|Schmidt Systeme|Rheinwerk Digital)$/ },
    { field: "company", locale: "IN", pattern: /^(Sharma Softworks|Ganges Digital|Indus Systems|Everest Technologies)$/ },
    { field: "customerId", pattern: /^CUST-[1-9]\d{5}$/ },
    { field: "orderId", pattern: /^ORD-[1-9]\d{5}$/ },
    { field: "invoiceNumber", pattern: /^INV-2026-[1-9]\d{3}$/ },
    { field: "sku", pattern: /^SKU-[0-9A-F]{6}$/ },
    { field: "trackingNumber", pattern: /^(1Z|TRK|PKG)[1-9]\d{8}$/ },
    { field: "sessionId", pattern: /^[0-9a-f]{24}$/ },
  ];
  test.each(cases)("$field ($locale)", ({ field, locale, pattern }) => {
    for (const value of column({ fields: [field], locale: locale ?? "US", count: 200 })) expect(value).toMatch(pattern);
  });

  test("dates keep to their spans", () => {
    const days = (field: FieldId) => column({ fields: [field], count: 300 }).map((value) => Math.round((Date.parse(value!) - Date.UTC(2026, 6, 7)) / DAY));
    const span = (values: number[]) => [Math.min(...values) >= 0 ? "ahead" : "behind", Math.max(...values) <= 0 ? "past" : "future"];
    expect(span(days("futureDate"))).toEqual(["ahead", "future"]);
    expect(span(days("pastDate"))).toEqual(["behind", "past"]);
    const birth = days("birthdate");
    expect(Math.min(...birth)).toBeGreaterThanOrEqual(-25_550);
    expect(Math.max(...birth)).toBeLessThanOrEqual(-6_570);
  });
});

describe("options", () => {
  test.each([
    { min: "5", max: "5", values: ["5"] },
    { min: "", max: "0", values: ["0"] },
    { min: "3", max: "1", values: ["1", "2", "3"] },
  ])("the range $min to $max", ({ min, max, values }) => {
    const range = numberRange(min, max);
    const seen = new Set(column({ fields: ["integer"], count: 200, ...range }));
    expect([...seen].sort()).toEqual(values);
  });

  test("a reversed decimal range is taken in order", () => {
    for (const value of column({ fields: ["decimal"], count: 100, ...numberRange("2.5", "-1") })) {
      expect(Number(value)).toBeGreaterThanOrEqual(-1);
      expect(Number(value)).toBeLessThanOrEqual(2.5);
    }
  });

  test.each([
    { read: rowCount, text: "", value: 1 },
    { read: rowCount, text: "0", value: 1 },
    { read: rowCount, text: "x", value: 1 },
    { read: rowCount, text: "1000", value: 500 },
    { read: rowCount, text: "-3", value: 1 },
    { read: passwordLength, text: "", value: 12 },
    { read: passwordLength, text: "2", value: 4 },
    { read: passwordLength, text: "100", value: 64 },
  ])("$read.name($text) is $value", ({ read, text, value }) => {
    expect(read(text)).toBe(value);
  });

  test("Mixed makes about 35 % of non-null values invalid; Invalid makes all", () => {
    const values = column({ fields: ["company"], count: 500, mode: "Mixed", nullRate: 20 });
    const present = values.filter((value) => value !== null);
    const share = present.filter((value) => value === "INVALID").length / present.length;
    expect(share).toBeGreaterThan(0.28);
    expect(share).toBeLessThan(0.42);
    expect(values.length - present.length).toBeGreaterThan(50);
    expect(new Set(column({ fields: ["email"], count: 100, mode: "Invalid" }))).toEqual(
      new Set(["john@", "@", "john.example", "not-an-email", "user@@domain..com"]),
    );
  });

  test("a duplicate rate repeats earlier rows", () => {
    const rows = generateTestData(options({ fields: ["uuid", "email"], count: 10, duplicateRate: 50, seed: "dups" }), NOW)!.rows;
    expect(new Set(rows.map((row) => row.join())).size).toBeLessThan(10);
  });

  test("no field selected makes nothing", () => {
    expect(generateTestData(options({ fields: [] }), NOW)).toBeNull();
  });

  test("the field search keeps matching labels and drops empty categories", () => {
    expect(fieldCategoriesMatching("  id ").map((group) => [group.category, group.fields.map((field) => field.id)])).toEqual([
      ["Identity", ["uuid", "employeeId"]],
      ["QA Data", ["customerId", "orderId", "sessionId"]],
    ]);
    expect(fieldCategoriesMatching("xyz")).toEqual([]);
  });
});
