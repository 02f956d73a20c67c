// @vitest-environment happy-dom
import { render, screen } from "@testing-library/react";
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
