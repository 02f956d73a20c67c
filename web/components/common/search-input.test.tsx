// @vitest-environment happy-dom
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { expect, test } from "vitest";
import { SearchInput } from "./search-input";

function Search() {
  const [value, setValue] = useState("");
  return <SearchInput value={value} onChange={setValue} placeholder="Search suites" />;
}

test("typing shows Clear search, which empties the box and goes away", async () => {
  const user = userEvent.setup();
  render(<Search />);
  expect(screen.queryByRole("button", { name: "Clear search" })).toBeNull();
  const box = screen.getByPlaceholderText("Search suites") as HTMLInputElement;
  await user.type(box, "login");
  expect(box.value).toBe("login");
  await user.click(screen.getByRole("button", { name: "Clear search" }));
  expect(box.value).toBe("");
  expect(screen.queryByRole("button", { name: "Clear search" })).toBeNull();
});

// A render of the page between the box's change and its input event (a page
// still busy drawing) must not write the old text back and lose the search.
test("a render between a change and its input event keeps the typed text", () => {
  const seen: string[] = [];
  function Page() {
    const [value, setValue] = useState("");
    const [tick, setTick] = useState(0);
    return (
      <>
        <button type="button" onClick={() => setTick(tick + 1)}>
          Draw again
        </button>
        <SearchInput
          value={value}
          onChange={(text) => {
            seen.push(text);
            setValue(text);
          }}
          placeholder="Search suites"
        />
      </>
    );
  }
  render(<Page />);
  const box = screen.getByPlaceholderText("Search suites") as HTMLInputElement;
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(box, "login");
  act(() => screen.getByRole("button", { name: "Draw again" }).click());
  act(() => void box.dispatchEvent(new Event("input", { bubbles: true })));
  expect(seen).toEqual(["login"]);
  expect(box.value).toBe("login");
  expect(screen.getByRole("button", { name: "Clear search" })).toBeTruthy();
});
