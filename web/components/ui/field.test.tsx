// @vitest-environment happy-dom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { Field } from "./field";
import { Input } from "./input";

afterEach(cleanup);

describe("Field", () => {
  test.each([
    { name: "hint and error", hint: "Shown in reports", error: "Required", described: "Shown in reports Required", invalid: "true" },
    { name: "hint only", hint: "Shown in reports", error: undefined, described: "Shown in reports", invalid: null },
    { name: "error only", hint: undefined, error: "Required", described: "Required", invalid: "true" },
    { name: "neither", hint: undefined, error: undefined, described: "", invalid: null },
  ])("a rendered control gets its label, description and invalid state: $name", ({ hint, error, described, invalid }) => {
    render(
      <Field label="Title" hint={hint} error={error}>
        {(control) => <Input {...control} />}
      </Field>,
    );
    const input = screen.getByRole("textbox", { name: "Title" });
    const ids = input.getAttribute("aria-describedby")?.split(" ") ?? [];
    expect(ids.map((id) => document.getElementById(id)?.textContent).join(" ")).toBe(described);
    expect(input.getAttribute("aria-invalid")).toBe(invalid);
  });

  test("a given control is labelled through htmlFor, and two fields never share ids", () => {
    render(
      <>
        <Field label="Build" htmlFor="build">
          <Input id="build" />
        </Field>
        <Field label="Notes" error="Too long">
          {(control) => <Input {...control} />}
        </Field>
        <Field label="Tester" error="Too long">
          {(control) => <Input {...control} />}
        </Field>
      </>,
    );
    expect(screen.getByRole("textbox", { name: "Build" }).id).toBe("build");
    const notes = screen.getByRole("textbox", { name: "Notes" });
    const tester = screen.getByRole("textbox", { name: "Tester" });
    expect(notes.id).not.toBe(tester.id);
    expect(notes.getAttribute("aria-describedby")).not.toBe(tester.getAttribute("aria-describedby"));
  });
});
