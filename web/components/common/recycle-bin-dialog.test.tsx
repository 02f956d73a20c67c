// @vitest-environment happy-dom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, expect, test, vi } from "vitest";
import { RecycleBinDialog } from "./recycle-bin-dialog";

afterEach(cleanup);

const ENTRIES = [
  { id: "a", title: "Login bug" },
  { id: "b", title: "Checkout" },
];

test("a second Delete Forever while the first runs deletes nothing again; the entry's buttons wait for it", async () => {
  let finish!: () => void;
  const onDeleteForever = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
  const onRestore = vi.fn();
  render(
    <RecycleBinDialog
      open
      onOpenChange={() => {}}
      entries={ENTRIES}
      description="Deleted things are kept for 30 days."
      listLabel="Deleted things"
      onRestore={onRestore}
      onDeleteForever={onDeleteForever}
    />,
  );
  const row = (id: string) => document.querySelector<HTMLElement>(`[data-binned-id=${id}]`)!;
  const button = (id: string, name: string) => within(row(id)).getByRole("button", { name }) as HTMLButtonElement;

  // Both clicks land before React draws the disabled buttons.
  fireEvent.click(button("a", "Delete Forever"));
  fireEvent.click(button("a", "Delete Forever"));
  expect(onDeleteForever).toHaveBeenCalledTimes(1);
  expect(onDeleteForever).toHaveBeenCalledWith(ENTRIES[0]);
  await act(async () => {});
  expect(button("a", "Delete Forever").disabled).toBe(true);
  expect(button("a", "Restore").disabled).toBe(true);
  // Another entry is not held up.
  fireEvent.click(button("b", "Restore"));
  expect(onRestore).toHaveBeenCalledWith(ENTRIES[1]);

  await act(async () => finish());
  expect(button("a", "Delete Forever").disabled).toBe(false);
  expect(screen.getByRole("list", { name: "Deleted things" })).toBeTruthy();
});
