// @vitest-environment happy-dom
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { DocsPage } from "./docs-page";

const openIds = () =>
  [...document.querySelectorAll<HTMLElement>("[data-slot=doc-section]")]
    .filter((row) => row.querySelector("button")!.getAttribute("aria-expanded") === "true")
    .map((row) => row.dataset.sectionId);
const titles = () => [...document.querySelectorAll("[data-slot=doc-section] > button")].map((button) => button.textContent);
const crumb = () => screen.getByRole("navigation", { name: "Breadcrumb" }).textContent;
const search = () => screen.getByRole("textbox", { name: "Search documentation" }) as HTMLInputElement;
const type = (text: string) => fireEvent.change(search(), { target: { value: text } });
const tick = () => act(() => vi.runAllTimers());

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the Docs page", () => {
  test("opens on Getting Started with its first section open", () => {
    render(<DocsPage />);
    tick();
    expect(crumb()).toBe("DocsGetting Started");
    expect(titles()).toHaveLength(11);
    expect(openIds()).toEqual(["choose-provider"]);
    expect([...document.querySelectorAll("kbd")].map((key) => key.textContent)).toEqual(["Ctrl", "K"]);
  });

  test("searches across categories with badges, keeps open sections, and says when nothing matches", () => {
    render(<DocsPage />);
    tick();
    fireEvent.click(screen.getByRole("button", { name: "2. Generate test cases" }));
    type("ollama");
    expect(crumb()).toBe("DocsSearch");
    expect(titles()).toEqual(["1. Choose an AI providerGetting Started", "Setting up local OllamaTroubleshooting"]);
    expect(document.querySelector("kbd")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /Setting up local Ollama/ }));
    expect(openIds()).toEqual(["choose-provider", "ollama-setup"]);

    type(" Qwen2.5 ");
    expect(screen.getByText('No documentation matches " Qwen2.5 ".')).toBeTruthy();
    type("   ");
    expect(crumb()).toBe("DocsGetting Started");
    expect(openIds()).toEqual(["choose-provider", "generate-test-cases"]);

    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    expect(search().value).toBe("");
  });

  test("choosing a category clears the query and opens its first section alone", () => {
    render(<DocsPage />);
    tick();
    type("export");
    fireEvent.click(screen.getByRole("button", { name: "Privacy" }));
    tick();
    expect(search().value).toBe("");
    expect(titles()).toEqual(["Data & privacy", "Backups & deleting your data"]);
    expect(openIds()).toEqual(["data-privacy"]);
    fireEvent.click(screen.getByRole("button", { name: "Backups & deleting your data" }));
    // The active category again: nothing collapses.
    fireEvent.click(screen.getByRole("button", { name: "Privacy" }));
    tick();
    expect(openIds()).toEqual(["data-privacy", "backups"]);
  });

  test.each([
    ["Ctrl+K", { ctrlKey: true, key: "k" }],
    ["Cmd+Shift+K", { metaKey: true, shiftKey: true, key: "K" }],
  ])("%s focuses the search box from another control and is kept from the web view", (_name, keys) => {
    render(<DocsPage />);
    const other = screen.getByRole("button", { name: "Reference" });
    other.focus();
    const event = new KeyboardEvent("keydown", { ...keys, bubbles: true, cancelable: true });
    other.dispatchEvent(event);
    expect(document.activeElement).toBe(search());
    expect(event.defaultPrevented).toBe(true);
  });

  test("a plain k is typed, not taken", () => {
    render(<DocsPage />);
    const event = new KeyboardEvent("keydown", { key: "k", bubbles: true, cancelable: true });
    document.body.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("inside the desktop host", () => {
  afterEach(() => {
    delete window.__TEVARION__;
  });

  test("says Ollama needs no set-up, and opens the download page in the system browser", async () => {
    const invoke = vi.fn((_cmd: string, _args?: unknown) => Promise.resolve(null));
    window.__TEVARION__ = { invoke, transformCallback: () => 0, unregisterCallback: () => {} };
    const opened = vi.spyOn(window, "open");
    render(<DocsPage />);
    tick();
    expect(screen.getByText(/The desktop app talks to Ollama directly/)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Troubleshooting" }));
    tick();
    const link = screen.getByRole("link", { name: "Ollama download page" });
    const click = new MouseEvent("click", { bubbles: true, cancelable: true });
    link.dispatchEvent(click);
    await act(async () => {});
    expect(click.defaultPrevented).toBe(true);
    expect(invoke.mock.calls).toEqual([["plugin:opener|open_url", { url: "https://ollama.com/download" }]]);
    expect(opened).not.toHaveBeenCalled();
  });
});
