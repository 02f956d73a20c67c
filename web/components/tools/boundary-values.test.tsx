// @vitest-environment happy-dom
import { fireEvent, render, screen } from "@testing-library/react";
import { describe, expect, test } from "vitest";
import { BoundaryValues } from "./boundary-values";

const button = (name: string) => screen.getByRole("button", { name }) as HTMLButtonElement;
const type = (label: string, value: string) => fireEvent.change(screen.getByLabelText(label), { target: { value } });
const tableRows = () => [...document.querySelectorAll("tbody tr")].map((row) => [...row.querySelectorAll("td")].map((cell) => cell.textContent));

describe("BoundaryValues", () => {
  test("numeric cases, and the table keeps its mode until the next Generate", () => {
    render(<BoundaryValues />);
    expect(screen.getByText("The generated values will appear here. Everything runs locally.")).toBeTruthy();
    fireEvent.click(button("Generate"));
    expect(screen.getByText("7 test cases")).toBeTruthy();
    expect(tableRows()[0]).toEqual(["-1", "Invalid", "Below Minimum"]);
    fireEvent.click(button("String Length"));
    expect(screen.getByText("7 test cases")).toBeTruthy();
    expect(screen.queryByRole("columnheader", { name: "Length" })).toBeNull();
    fireEvent.click(button("Generate"));
    expect(screen.getByRole("columnheader", { name: "Length" })).toBeTruthy();
    expect(screen.getByRole("columnheader", { name: "Example" })).toBeTruthy();
    expect(tableRows()[0]).toEqual(["0", '""', "Invalid", "Empty String"]);
    fireEvent.click(button("Clear"));
    expect(screen.queryByRole("table")).toBeNull();
  });

  test.each([
    { mode: "Numeric Range", fields: { Minimum: "5", Maximum: "5" }, message: "❌ Maximum value must be greater than minimum." },
    { mode: "String Length", fields: { "Maximum length": "1000001" }, message: "❌ Maximum length can't be more than 1,000,000." },
    { mode: "String Length", fields: { "Minimum length": "-1" }, message: "❌ Minimum length can't be negative." },
  ])("$message", ({ mode, fields, message }) => {
    render(<BoundaryValues />);
    fireEvent.click(button(mode));
    for (const [label, value] of Object.entries(fields)) type(label, value);
    expect(screen.getByRole("alert").textContent).toBe(message);
    expect(button("Generate").disabled).toBe(true);
  });

  test("the Description preset shows its longest value cut to 40 characters", () => {
    render(<BoundaryValues />);
    fireEvent.click(button("String Length"));
    fireEvent.click(screen.getByRole("button", { name: /^Description/ }));
    expect((screen.getByLabelText("Maximum length") as HTMLInputElement).value).toBe("1000");
    fireEvent.click(button("Generate"));
    const last = tableRows().at(-1)!;
    expect(last[0]).toBe("1001");
    expect(last[1]).toBe(`${"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"}…`);
  });
});
