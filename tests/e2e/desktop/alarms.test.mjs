import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { setTimeout as delay } from "node:timers/promises";
import { after, before, describe, test } from "node:test";
import { By } from "selenium-webdriver";

import { APP_ORIGIN, launchApp, openToolbox, waitFor, windowGeometry } from "./harness.mjs";

const ALARMS_KEY = "tevarion:alarms";

async function openAlarmTool(driver) {
  await openToolbox(driver);
  const row = await driver.findElement(By.css('[data-slot=tool-row][data-tool-id="alarm"]'));
  await driver.executeScript((target) => target.scrollIntoView({ block: "center" }), row);
  await row.click();
  await waitFor(async () => (await driver.findElements(By.xpath("//button[normalize-space()='Add Alarm']"))).length > 0, {
    what: "the Alarm tool",
  });
}

// The page's local minute, as the alarm checker reads it.
const pageMinute = (driver, offsetMinutes = 0) =>
  driver.executeScript((offset) => {
    const at = new Date(Date.now() + offset * 60_000);
    return `${String(at.getHours()).padStart(2, "0")}:${String(at.getMinutes()).padStart(2, "0")}`;
  }, offsetMinutes);

// Waits until at least `seconds` are left in the current minute.
async function roomInMinute(seconds) {
  const left = 60 - new Date().getSeconds();
  if (left < seconds) await delay(left * 1000 + 200);
}

// Typing into a time field depends on the locale's field order, so the time
// is set the way the field itself would report a change.
async function addAlarm(driver, time, label) {
  await driver.executeScript(
    (value) => {
      const input = [...document.querySelectorAll("label")].find((l) => l.textContent === "Time").control;
      Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, value);
      input.dispatchEvent(new Event("input", { bubbles: true }));
    },
    time,
  );
  const labelField = await driver.findElement(By.xpath("//label[normalize-space()='Label']/following-sibling::input"));
  await labelField.clear();
  await labelField.sendKeys(label);
  await driver.findElement(By.xpath("//button[normalize-space()='Add Alarm']")).click();
  await waitFor(async () => (await driver.findElements(By.xpath(`//li[@data-slot='alarm-row'][contains(., '${label}')]`))).length > 0, {
    what: `the alarm ${label} in the list`,
  });
}

const overlayLabel = (driver) =>
  driver.executeScript(() => document.querySelector("[role=alertdialog]")?.querySelector("#alarm-overlay-label")?.textContent ?? null);

function isHidden(id) {
  return execFileSync("xprop", ["-id", id, "_NET_WM_STATE"], { encoding: "utf8" }).includes("_NET_WM_STATE_HIDDEN");
}

describe("alarms in the desktop window", () => {
  let app;
  let monitor;
  let monitored = "";
  before(async () => {
    // Records what the app hands to the desktop's notification service.
    monitor = spawn("dbus-monitor", ["--session", "interface='org.freedesktop.Notifications',member='Notify'"], {
      stdio: ["ignore", "pipe", "ignore"],
    });
    monitor.stdout.on("data", (chunk) => (monitored += chunk));
    app = await launchApp();
    await openAlarmTool(app.driver);
    // Every audio context the page makes, to see that the beep really plays.
    await app.driver.executeScript(() => {
      const Real = window.AudioContext;
      window.__alarmContexts = [];
      window.AudioContext = class extends Real {
        constructor(...args) {
          super(...args);
          window.__alarmContexts.push(this);
        }
      };
    });
  });
  after(async () => {
    monitor?.kill();
    await app?.quit();
  });

  test("an alarm rings over another page with sound and a desktop notification; Dismiss switches it off", async () => {
    const { driver } = app;
    await roomInMinute(15);
    await addAlarm(driver, await pageMinute(driver, 1), "Standup");
    await driver.findElement(By.css('a[href="/docs"]')).click();
    await waitFor(async () => (await driver.findElements(By.xpath("//h1[normalize-space()='Documentation']"))).length > 0, {
      what: "the Docs page",
    });
    await waitFor(async () => (await overlayLabel(driver)) === "Standup", { timeout: 75_000, what: "the alarm overlay" });

    const shown = await driver.executeScript(() => {
      const overlay = document.querySelector("[data-slot=alarm-overlay]").getBoundingClientRect();
      const card = document.querySelector("[role=alertdialog]").getBoundingClientRect();
      const topmost = document.elementFromPoint(innerWidth / 2, 20);
      return {
        viewport: [innerWidth, innerHeight],
        overlay: [overlay.left, overlay.top, overlay.width, overlay.height],
        cardInside: card.left >= 0 && card.top >= 0 && card.right <= innerWidth && card.bottom <= innerHeight,
        coversTopBar: Boolean(topmost?.closest("[data-slot=alarm-overlay]")),
        page: location.pathname,
        buttons: [...document.querySelectorAll("[role=alertdialog] button")].map((button) => button.textContent),
      };
    });
    assert.deepEqual(shown, {
      viewport: [800, 600],
      overlay: [0, 0, 800, 600],
      cardInside: true,
      coversTopBar: true,
      page: "/docs",
      buttons: ["Snooze 5 min", "Dismiss"],
    });

    // The beep was started by a timer, not a click: the host must let it play.
    const audio = await waitFor(
      async () => {
        const contexts = await driver.executeScript(() => window.__alarmContexts.map((c) => [c.state, c.currentTime]));
        return contexts.length === 1 && contexts[0][0] === "running" && contexts[0][1] > 0.5 && contexts;
      },
      { what: "a running audio context" },
    );
    assert.equal(audio.length, 1);
    await waitFor(() => monitored.includes('string "Standup"'), { what: "the desktop notification" });
    assert.match(monitored, /string "Tevarion"\s+uint32 0\s+string ""\s+string "Alarm"\s+string "Standup"/);

    await driver.findElement(By.xpath("//button[normalize-space()='Dismiss']")).click();
    await waitFor(async () => (await overlayLabel(driver)) === null, { what: "the overlay to close" });
    assert.equal(await driver.executeScript(() => window.__alarmContexts[0].state), "closed");
    const stored = JSON.parse(await driver.executeScript((key) => localStorage.getItem(key), ALARMS_KEY));
    assert.deepEqual(stored.map(({ label, enabled }) => [label, enabled]), [["Standup", false]]);
  });

  test("minimised while the page's timers are held back past the alarm's minute, it rings when the page runs again", async () => {
    const { driver } = app;
    await openAlarmTool(driver);
    await roomInMinute(20);
    const missed = await pageMinute(driver, 1);
    await addAlarm(driver, missed, "Missed");
    const win = await windowGeometry(app);
    execFileSync("xdotool", ["windowminimize", win.id]);
    await waitFor(() => isHidden(win.id), { what: "the window to be minimized" });

    // The page gets no turn from now until the alarm's minute is over, as on
    // a machine that slept through it: no check runs inside that minute.
    await driver.manage().setTimeouts({ script: 150_000 });
    await driver.executeScript(() => {
      const now = new Date();
      const over = new Date(now.getFullYear(), now.getMonth(), now.getDate(), now.getHours(), now.getMinutes() + 2, 0, 500);
      while (Date.now() < over.getTime()) {
        // held back
      }
    });
    // The minute has gone by without a check; the next one, minimised and
    // slowed down as it is, still rings the alarm.
    assert.equal(await pageMinute(driver, -1), missed);
    await waitFor(async () => (await overlayLabel(driver)) === "Missed", { timeout: 15_000, what: "the missed alarm to ring" });
    execFileSync("xdotool", ["windowactivate", win.id]);
    await waitFor(() => !isHidden(win.id), { what: "the window to be restored" });
    assert.equal(await overlayLabel(driver), "Missed");

    await driver.findElement(By.xpath("//button[normalize-space()='Snooze 5 min']")).click();
    await waitFor(async () => (await overlayLabel(driver)) === null, { what: "the overlay to close" });
    const stored = JSON.parse(await driver.executeScript((key) => localStorage.getItem(key), ALARMS_KEY));
    const snoozed = stored.find((alarm) => alarm.label === "Missed");
    assert.deepEqual([snoozed.enabled, snoozed.time], [true, await pageMinute(driver, 5)]);
  });
});
