// @vitest-environment happy-dom
import { act, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { TooltipProvider } from "@/components/ui/tooltip";
import { installFakeBridge, type FakeBridge } from "@/lib/host/fake-bridge";
import { AppShell } from "./app-shell";

const navigation = vi.hoisted(() => ({ pathname: "/" }));
vi.mock("next/navigation", () => ({
  usePathname: () => navigation.pathname,
  useRouter: () => ({ back: vi.fn(), forward: vi.fn(), push: vi.fn() }),
}));
vi.mock("next/link", () => ({
  default: ({ href, children, ...props }: { href: string; children: ReactNode }) => (
    <a href={href} {...props}>
      {children}
    </a>
  ),
}));

function renderShell() {
  return render(
    <TooltipProvider>
      <AppShell>
        <h1>Page</h1>
      </AppShell>
    </TooltipProvider>,
  );
}

function sidebar() {
  return within(document.querySelector<HTMLElement>("[data-slot=sidebar]")!);
}

beforeEach(() => {
  navigation.pathname = "/";
});

describe("sidebar", () => {
  test("lists the workspace entries, then the general section, in order", () => {
    renderShell();
    const workspace = within(screen.getByRole("navigation", { name: "Workspace" }));
    expect(workspace.getAllByRole("link").map((link) => [link.textContent, link.getAttribute("href")])).toEqual([
      ["Dashboard", "/"],
      ["Generate Test Cases", "/generate"],
      ["Test Suites", "/suites"],
      ["Executions", "/executor"],
      ["Evidence Vault", "/evidence"],
      ["Knowledge Hub", "/knowledge"],
      ["Kanban", "/kanban"],
      ["Toolbox", "/tools"],
    ]);
    const general = screen.getByRole("group", { name: "General" });
    expect([...general.querySelectorAll("button, a")].map((node) => node.getAttribute("aria-label") ?? node.textContent)).toEqual([
      "Light",
      "Dark",
      "System",
      "Docs",
      "Settings",
      "Sign Out",
    ]);
  });

  test.each([
    ["/suites", ["Test Suites"]],
    ["/", ["Dashboard"]],
    ["/settings", ["Settings"]],
    ["/results", []],
    ["/updates", []],
  ])("on %s the active entries are %j", (pathname, active) => {
    navigation.pathname = pathname;
    renderShell();
    const current = sidebar()
      .getAllByRole("link")
      .filter((link) => link.getAttribute("aria-current") === "page");
    expect(current.map((link) => link.textContent)).toEqual(active);
  });

  test("collapsing hides the labels, is stored, and holds on the next load", async () => {
    const user = userEvent.setup();
    const first = renderShell();
    await user.click(screen.getByRole("button", { name: "Collapse Sidebar" }));
    expect(localStorage.getItem("tevarion:sidebar-collapsed")).toBe("true");
    expect(sidebar().queryByText("Test Suites")).toBeNull();
    expect(sidebar().getByRole("link", { name: "Test Suites" })).toBeTruthy();
    first.unmount();

    renderShell();
    expect(screen.getByRole("button", { name: "Expand Sidebar" })).toBeTruthy();
    await user.click(screen.getByRole("button", { name: "Expand Sidebar" }));
    expect(localStorage.getItem("tevarion:sidebar-collapsed")).toBe("false");
    expect(sidebar().getByText("Test Suites")).toBeTruthy();
  });

  test("starts expanded when nothing is stored", () => {
    renderShell();
    expect(screen.getByRole("button", { name: "Collapse Sidebar" })).toBeTruthy();
  });
});

describe("window controls", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.remove());

  test("are absent in a plain browser", () => {
    renderShell();
    expect(screen.queryByRole("button", { name: "Minimize" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
  });

  test("in the host they follow the maximized state and drive the window", async () => {
    let maximized = false;
    bridge = installFakeBridge({
      "plugin:window|is_maximized": () => maximized,
      "plugin:window|minimize": () => null,
      "plugin:window|toggle_maximize": () => null,
      "plugin:window|close": () => null,
      "plugin:event|listen": () => 3,
      "plugin:event|unlisten": () => null,
    });
    const user = userEvent.setup();
    const view = renderShell();
    expect(await screen.findByRole("button", { name: "Maximize" })).toBeTruthy();

    maximized = true;
    const listen = bridge.calls.find((call) => call.cmd === "plugin:event|listen")!;
    await act(async () => {
      bridge!.emit(listen.args.handler as number, { event: "tevarion://resize", id: 3, payload: {} });
    });
    expect(await screen.findByRole("button", { name: "Restore" })).toBeTruthy();

    await user.click(screen.getByRole("button", { name: "Minimize" }));
    await user.click(screen.getByRole("button", { name: "Restore" }));
    await user.click(screen.getByRole("button", { name: "Close" }));
    expect(bridge.calls.map((call) => call.cmd).filter((cmd) => !cmd.includes("is_maximized") && !cmd.includes("event"))).toEqual([
      "plugin:window|minimize",
      "plugin:window|toggle_maximize",
      "plugin:window|close",
    ]);

    view.unmount();
    await act(async () => {});
    expect(bridge.calls.at(-1)).toEqual({ cmd: "plugin:event|unlisten", args: { event: "tevarion://resize", eventId: 3 } });
    expect(bridge.callbacks.size).toBe(0);
  });

  test("marks the top bar and its spacers as drag regions", () => {
    renderShell();
    const regions = [...document.querySelectorAll("[data-tevarion-drag-region]")];
    expect(regions[0].tagName).toBe("HEADER");
    expect(regions).toHaveLength(3);
    // No control is itself a drag region.
    expect(regions.some((node) => node.matches("button, a"))).toBe(false);
  });
});
