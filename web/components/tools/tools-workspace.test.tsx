// @vitest-environment happy-dom
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, test } from "vitest";
import { PINNED_TOOLS_KEY } from "@/lib/tools/pinned-tools-store";
import { videoCompressSessionStore } from "@/lib/tools/video-compress-session";
import { ToolsWorkspace } from "./tools-workspace";

const groupNames = () => screen.getAllByRole("region").filter((region) => region.dataset.slot === "tool-group").map((region) => region.getAttribute("aria-label"));
const rowNames = (group: string) =>
  within(screen.getByRole("region", { name: group }))
    .queryAllByRole("button")
    .filter((element) => element.dataset.slot === "tool-row")
    .map((row) => row.dataset.toolId);
const panelTitle = () => screen.getByRole("heading", { level: 2 }).textContent;

afterEach(() => {
  videoCompressSessionStore.replace({ status: "idle", downloaded: false });
});

describe("ToolsWorkspace", () => {
  test("opens on the JSON Formatter with every category and no Pinned group", () => {
    render(<ToolsWorkspace />);
    expect(panelTitle()).toBe("JSON Formatter");
    expect(groupNames()).toEqual(["Data", "Testing", "QA Workflow", "Utilities"]);
  });

  test.each([
    { status: "working" as const, downloaded: false, opened: "Media Compressor" },
    { status: "done" as const, downloaded: false, opened: "Media Compressor" },
    { status: "done" as const, downloaded: true, opened: "JSON Formatter" },
    { status: "error" as const, downloaded: false, opened: "JSON Formatter" },
  ])("a compression $status (saved: $downloaded) opens $opened", ({ status, downloaded, opened }) => {
    videoCompressSessionStore.replace({ status, downloaded });
    render(<ToolsWorkspace />);
    expect(panelTitle()).toBe(opened);
  });

  test("stored pins show in catalogue order; pinning writes at once in pin order", () => {
    localStorage.setItem(PINNED_TOOLS_KEY, JSON.stringify(["alarm", "jwt-decoder"]));
    render(<ToolsWorkspace />);
    expect(groupNames()).toEqual(["Pinned", "Data", "Testing", "QA Workflow"]);
    expect(rowNames("Pinned")).toEqual(["jwt-decoder", "alarm"]);
    expect(rowNames("Testing")).toEqual(["regex-tester", "timestamp-converter"]);

    fireEvent.click(screen.getByRole("button", { name: "Pin JSON Diff to top" }));
    expect(localStorage.getItem(PINNED_TOOLS_KEY)).toBe('["alarm","jwt-decoder","json-diff"]');
    expect(rowNames("Pinned")).toEqual(["json-diff", "jwt-decoder", "alarm"]);
    // The pin does not select the tool.
    expect(panelTitle()).toBe("JSON Formatter");

    fireEvent.click(screen.getByRole("button", { name: "Unpin Alarm" }));
    expect(localStorage.getItem(PINNED_TOOLS_KEY)).toBe('["jwt-decoder","json-diff"]');
    expect(groupNames()).toContain("Utilities");
  });

  test("unparsable stored pins are ignored", () => {
    localStorage.setItem(PINNED_TOOLS_KEY, "{not json");
    render(<ToolsWorkspace />);
    expect(groupNames()[0]).toBe("Data");
  });

  test("search narrows the groups and says when nothing matches", () => {
    render(<ToolsWorkspace />);
    const search = screen.getByRole("textbox", { name: "Search tools" });
    fireEvent.change(search, { target: { value: "json" } });
    expect(groupNames()).toEqual(["Data"]);
    expect(rowNames("Data")).toEqual(["json-formatter", "json-diff"]);
    fireEvent.change(search, { target: { value: "xyz" } });
    expect(screen.getByText('No tools match "xyz".')).toBeTruthy();
  });

  test("a category folds and opens again", () => {
    render(<ToolsWorkspace />);
    const fold = screen.getByRole("button", { name: "Data" });
    expect(fold.getAttribute("aria-expanded")).toBe("true");
    fireEvent.click(fold);
    expect(rowNames("Data")).toEqual([]);
    fireEvent.click(fold);
    expect(rowNames("Data")).toEqual(["json-formatter", "json-diff"]);
  });

  test("rows select by click, Enter and Space; leaving a tool drops its inputs", () => {
    render(<ToolsWorkspace />);
    fireEvent.change(screen.getByRole("textbox", { name: "JSON input" }), { target: { value: '{"a":1}' } });
    const row = (id: string) => screen.getAllByRole("button").find((element) => element.dataset.toolId === id)!;
    fireEvent.keyDown(row("uuid-generator"), { key: "Enter" });
    expect(panelTitle()).toBe("UUID Generator");
    fireEvent.keyDown(row("alarm"), { key: " " });
    expect(panelTitle()).toBe("Alarm");
    expect(screen.getByRole("button", { name: "Add Alarm" })).toBeTruthy();
    fireEvent.click(row("json-formatter"));
    expect((screen.getByRole("textbox", { name: "JSON input" }) as HTMLTextAreaElement).value).toBe("");
  });

  test("the hidden list leaves a rail of every tool in catalogue order, ignoring pins and search", () => {
    localStorage.setItem(PINNED_TOOLS_KEY, JSON.stringify(["alarm"]));
    render(<ToolsWorkspace />);
    fireEvent.change(screen.getByRole("textbox", { name: "Search tools" }), { target: { value: "json" } });
    fireEvent.click(screen.getByRole("button", { name: "Hide sidebar" }));
    const rail = screen.getByRole("navigation", { name: "Tools" });
    const names = within(rail).getAllByRole("button").map((button) => button.getAttribute("aria-label"));
    expect(names[0]).toBe("Show sidebar");
    expect(names.slice(1)).toHaveLength(14);
    expect(names[1]).toBe("JSON Formatter");
    expect(names.at(-1)).toBe("Alarm");
    fireEvent.click(within(rail).getByRole("button", { name: "Boundary Values" }));
    expect(panelTitle()).toBe("Boundary Values");
    act(() => {
      fireEvent.click(within(rail).getByRole("button", { name: "Show sidebar" }));
    });
    expect(screen.getByRole("textbox", { name: "Search tools" })).toBeTruthy();
  });
});
