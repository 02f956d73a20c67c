// @vitest-environment happy-dom
import { fireEvent, render, screen, waitFor } from "@testing-library/react";
import { beforeEach, describe, expect, test, vi } from "vitest";
import { FileGenerator } from "./file-generator";
import { LoremIpsumGenerator } from "./lorem-ipsum-generator";
import { TestDataGenerator } from "./test-data-generator";

const downloadBlob = vi.hoisted(() => vi.fn(async (_blob: Blob, _name: string) => true));
vi.mock("@/lib/host/download", async (original) => ({ ...(await original<object>()), downloadBlob }));

beforeEach(() => downloadBlob.mockClear());

const button = (name: string | RegExp) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const check = (label: string) => fireEvent.click(screen.getByLabelText(label));
const saved = async () => {
  await waitFor(() => expect(downloadBlob).toHaveBeenCalled());
  const [blob, name] = downloadBlob.mock.calls.at(-1)!;
  return { name, text: await blob.text(), type: blob.type };
};

describe("Test Data Generator", () => {
  test("a seeded table, the same rows in another format, and the download", async () => {
    render(<TestDataGenerator />);
    expect(screen.getByText("Generate realistic test data for forms, APIs, imports, and databases.")).toBeTruthy();
    type("Random seed (optional)", "abc");
    type("Count", "1");
    fireEvent.click(button("Generate"));
    expect(screen.getByText("1 row")).toBeTruthy();
    expect(screen.getAllByRole("columnheader").map((cell) => cell.textContent)).toEqual(["Full Name", "Email", "Phone Number", "Country", "Company"]);
    const first = screen.getAllByRole("cell")[0].textContent;
    expect(first).toBe("Oliver Brown");
    expect(button("Copy CSV")).toBeTruthy();

    fireEvent.change(screen.getByLabelText("Output format"), { target: { value: "yaml" } });
    expect(button("Copy YAML")).toBeTruthy();
    expect(document.querySelector("[data-slot=test-data-output]")!.textContent!.split("\n")[0]).toBe('- Full Name: "Oliver Brown"');
    fireEvent.click(button("Download"));
    const file = await saved();
    expect([file.name, file.type, file.text.split("\n")[0]]).toEqual(["test-data.yaml", "text/plain", '- Full Name: "Oliver Brown"']);

    fireEvent.change(screen.getByLabelText("Output format"), { target: { value: "table" } });
    fireEvent.click(button("Download"));
    expect((await saved()).name).toBe("test-data.csv");
    fireEvent.click(button("Clear"));
    expect(screen.queryByRole("table")).toBeNull();
  });

  test("nulls show in italics; the advanced box follows the fields", () => {
    render(<TestDataGenerator />);
    expect(screen.queryByText("Advanced")).toBeNull();
    check("Integer");
    expect(screen.getByLabelText("Minimum")).toBeTruthy();
    expect(screen.queryByLabelText("Password length")).toBeNull();
    check("Password");
    expect(screen.getByLabelText("Password length")).toBeTruthy();
    type("Null rate", "50");
    type("Count", "30");
    fireEvent.click(button("Generate"));
    expect(document.querySelectorAll("td em").length).toBeGreaterThan(20);
    expect(document.querySelector("td em")!.textContent).toBe("NULL");
  });

  test("a range typed the wrong way round is said, and its values stay inside it", () => {
    render(<TestDataGenerator />);
    check("Integer");
    expect(screen.queryByRole("status")).toBeNull();
    type("Minimum", "50");
    type("Maximum", "40");
    expect(screen.getByRole("status").textContent).toBe("Minimum is above Maximum, so values run from 40 to 50.");
    type("Count", "30");
    fireEvent.click(button("Generate"));
    const column = screen.getAllByRole("columnheader").findIndex((cell) => cell.textContent === "Integer");
    const integers = screen.getAllByRole("row").slice(1).map((row) => Number(row.children[column].textContent));
    expect(integers.filter((value) => !(value >= 40 && value <= 50))).toEqual([]);
  });

  test("the field search, folding, and Generate without fields", () => {
    render(<TestDataGenerator />);
    type("Search fields", "xyz");
    expect(screen.getByText('No fields match "xyz".')).toBeTruthy();
    type("Search fields", " ZIP ");
    expect(screen.getAllByRole("checkbox").map((box) => box.parentElement!.textContent)).toEqual(["ZIP Code"]);
    type("Search fields", "");
    fireEvent.click(button("Identity"));
    expect(screen.queryByLabelText("Full Name")).toBeNull();
    fireEvent.click(button("Identity"));
    for (const label of ["Full Name", "Email", "Phone Number", "Country", "Company"]) check(label);
    expect(button("Generate").disabled).toBe(true);
  });
});

describe("Lorem Ipsum Generator", () => {
  test("generates, downloads and clears", async () => {
    render(<LoremIpsumGenerator />);
    expect(button("Download").disabled).toBe(true);
    type("Amount", "5");
    fireEvent.change(screen.getByLabelText("Unit"), { target: { value: "characters" } });
    fireEvent.click(button("Generate"));
    expect(document.querySelector("[data-slot=lorem-output]")!.textContent).toBe("Lorem");
    fireEvent.click(button("Download"));
    expect(await saved()).toEqual({ name: "lorem-ipsum.txt", text: "Lorem", type: "text/plain" });
    fireEvent.click(button("Clear"));
    expect(document.querySelector("[data-slot=lorem-output]")).toBeNull();
  });
});

describe("File Generator", () => {
  test("the automatic name follows the choices until the name is typed", () => {
    render(<FileGenerator />);
    const name = () => (screen.getByLabelText("Filename") as HTMLInputElement).value;
    expect(name()).toBe("txt_1kb.txt");
    fireEvent.change(screen.getByLabelText("File type"), { target: { value: "json" } });
    fireEvent.click(button("10 MB"));
    expect(name()).toBe("json_10mb.json");
    fireEvent.click(button("Custom"));
    type("Custom size", "2");
    expect(name()).toBe("json_2.00mb.json");
    fireEvent.change(screen.getByLabelText("Content type"), { target: { value: "empty" } });
    expect(screen.getByText("Always 0 bytes, ignores size")).toBeTruthy();
    expect(name()).toBe("empty.json");
    type("Filename", "mine.json");
    expect((screen.getByLabelText("Auto-generate") as HTMLInputElement).checked).toBe(false);
    fireEvent.change(screen.getByLabelText("Content type"), { target: { value: "random" } });
    expect(name()).toBe("mine.json");
    check("Auto-generate");
    expect(name()).toBe("json_2.00mb.json");
  });

  test("a size over the limit is refused; 0 bytes is allowed", () => {
    render(<FileGenerator />);
    fireEvent.click(button("Custom"));
    type("Custom size", "201");
    expect(screen.getByRole("alert").textContent).toBe("❌ Max size is 200.00 MB.");
    expect(button("Generate File").disabled).toBe(true);
    type("Custom size", "0");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(button("Generate File").disabled).toBe(false);
  });

  test("generates a card, a boundary set, and Clear empties both", async () => {
    render(<FileGenerator />);
    fireEvent.click(button("Generate File"));
    await waitFor(() => expect(screen.getByText("txt_1kb.txt")).toBeTruthy());
    expect(document.querySelector("[data-slot=file-size]")!.textContent).toBe("1.0 KB");
    type("Limit", "100");
    fireEvent.change(screen.getByLabelText("Limit unit"), { target: { value: "KB" } });
    fireEvent.click(button("Generate boundary set"));
    await waitFor(() => expect(screen.getByText("above-limit.txt")).toBeTruthy());
    expect([...document.querySelectorAll("[data-slot=file-size]")].map((badge) => badge.textContent)).toEqual(["1.0 KB", "50.0 KB", "100.0 KB", "150.0 KB"]);
    fireEvent.click(screen.getAllByRole("button", { name: "Download" })[3]);
    const file = await saved();
    expect([file.name, file.text.length]).toEqual(["above-limit.txt", 153_600]);
    fireEvent.click(button("Clear"));
    expect(screen.getByText("Generate test files for upload, boundary, and negative testing.")).toBeTruthy();
  });

  test("failures show in place and keep the previous result", async () => {
    render(<FileGenerator />);
    fireEvent.click(button("Generate File"));
    await waitFor(() => expect(screen.getByText("txt_1kb.txt")).toBeTruthy());
    type("Limit", "300");
    fireEvent.click(button("Generate boundary set"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("❌ Max limit is 200.00 MB."));
    // happy-dom has no 2-D canvas.
    fireEvent.change(screen.getByLabelText("File type"), { target: { value: "png" } });
    fireEvent.click(button("Generate File"));
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("❌ Canvas 2D context unavailable"));
    expect(screen.getByText("txt_1kb.txt")).toBeTruthy();
  });
});
