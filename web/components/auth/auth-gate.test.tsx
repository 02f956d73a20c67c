// @vitest-environment happy-dom
import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { renderToString } from "react-dom/server";
import { beforeEach, describe, expect, test, vi } from "vitest";

// The session is read once per page load, so every test gets fresh modules,
// as a reload would.
async function load() {
  const { AuthGate } = await import("./auth-gate");
  const session = await import("@/lib/stores/session-store");
  const auth = await import("@/lib/use-auth");
  return { AuthGate, session, auth };
}

beforeEach(() => {
  vi.resetModules();
});

async function renderGate() {
  const modules = await load();
  const { AuthGate } = modules;
  const view = render(
    <AuthGate>
      <p>Inside the workspace</p>
    </AuthGate>,
  );
  return { ...modules, view };
}

describe("launch screen and gate", () => {
  test("a first start greets, focuses Launch Workspace, and Enter anywhere launches a guest session", async () => {
    const { session } = await renderGate();
    expect(screen.getByText("Welcome to Tevarion")).toBeTruthy();
    const launch = screen.getByRole("button", { name: "Launch Workspace" });
    expect(document.activeElement).toBe(launch);

    launch.blur();
    await userEvent.keyboard("{Enter}");

    expect(screen.getByText("Inside the workspace")).toBeTruthy();
    expect(localStorage.getItem("tevarion:has-launched")).toBe("1");
    expect(JSON.parse(localStorage.getItem("tevarion:auth-profile")!)).toMatchObject({
      name: "Guest",
      givenName: "",
      email: "",
      picture: null,
      plan: "Free",
      provider: "local",
    });
    expect(session.getCurrentUserKey()).toBe("local-guest");
  });

  test("signing out returns to the launch screen with Welcome back", async () => {
    const { auth, AuthGate } = await load();
    function SignOut() {
      const { signOut } = auth.useAuth();
      return (
        <button type="button" onClick={signOut}>
          Sign Out
        </button>
      );
    }
    render(
      <AuthGate>
        <SignOut />
      </AuthGate>,
    );
    await userEvent.click(screen.getByRole("button", { name: "Launch Workspace" }));
    await userEvent.click(screen.getByRole("button", { name: "Sign Out" }));
    expect(screen.getByText("Welcome back")).toBeTruthy();
    expect(localStorage.getItem("tevarion:auth-profile")).toBeNull();
    expect(localStorage.getItem("tevarion:has-launched")).toBe("1");
  });

  test.each([
    ["text that is not JSON", "{broken"],
    ["an empty name", JSON.stringify({ name: "", email: "a@b.c" })],
    ["no name", JSON.stringify({ email: "a@b.c" })],
    ["a name that is not text", JSON.stringify({ name: 42 })],
    ["JSON null", "null"],
    ["a bare JSON text", JSON.stringify("Guest")],
  ])("a stored profile with %s shows the launch screen and stays stored", async (_case, stored) => {
    localStorage.setItem("tevarion:auth-profile", stored);
    await renderGate();
    expect(screen.getByRole("button", { name: "Launch Workspace" })).toBeTruthy();
    expect(screen.queryByText("Inside the workspace")).toBeNull();
    expect(localStorage.getItem("tevarion:auth-profile")).toBe(stored);
  });

  test("a stored Google session is admitted and keys the data by its e-mail", async () => {
    localStorage.setItem(
      "tevarion:auth-profile",
      JSON.stringify({ name: "Ada L", givenName: "Ada", email: "ada@example.com", picture: null, plan: "Free", provider: "google", signedInAt: "2026-01-01T00:00:00.000Z" }),
    );
    const { session } = await renderGate();
    expect(screen.getByText("Inside the workspace")).toBeTruthy();
    expect(session.getCurrentUserKey()).toBe("ada@example.com");
  });

  test("before mount the page shows the pulsing logo, never the launch screen", async () => {
    const { AuthGate } = await load();
    const html = renderToString(
      <AuthGate>
        <p>Inside the workspace</p>
      </AuthGate>,
    );
    expect(html).toContain('data-slot="auth-loading"');
    expect(html).not.toContain("Launch Workspace");
    expect(html).not.toContain("Inside the workspace");
  });

  test("one Enter on the focused button starts one session and reloads the user's stores once", async () => {
    const { AuthGate } = await load();
    const { registerUserStoreReload } = await import("@/lib/stores/reload-user-stores");
    const reload = vi.fn();
    registerUserStoreReload(reload);
    render(
      <AuthGate>
        <p>Inside the workspace</p>
      </AuthGate>,
    );
    await act(async () => {
      await userEvent.keyboard("{Enter}");
    });
    expect(reload).toHaveBeenCalledTimes(1);
  });
});
