// Page-thread stalls as the user feels them: the longest gap between two
// animation frames while some work runs, and the time from a keystroke to the
// frame that paints its result. Every benchmark of a big input uses these, so
// their figures read the same way.

// Runs `act` (a function body, run in the page) with a frame watch on, then
// waits for `ready` (an expression) to hold on a painted frame. Resolves with
// { ms, worst }: the time from the act and the longest frame gap meanwhile.
export function timedInPage(driver, act, ready, { limitMs = 300_000 } = {}) {
  return driver.executeAsyncScript(
    function (act, ready, limitMs) {
      const done = arguments[arguments.length - 1];
      const watch = { last: performance.now(), worst: 0 };
      let on = true;
      const frame = (now) => {
        watch.worst = Math.max(watch.worst, now - watch.last);
        watch.last = now;
        if (on) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      const holds = new Function(`return (${ready})`);
      const start = performance.now();
      Promise.resolve()
        .then(() => new Function(act)())
        .then(() => {
          const limit = start + limitMs;
          const check = () => {
            if (holds()) {
              // One more frame: the one that shows it.
              requestAnimationFrame(() => {
                on = false;
                done({ ms: performance.now() - start, worst: Math.max(watch.worst, performance.now() - watch.last) });
              });
              return;
            }
            if (performance.now() > limit) {
              on = false;
              return done({ error: `never held: ${ready}` });
            }
            setTimeout(check, 5);
          };
          check();
        })
        .catch((error) => {
          on = false;
          done({ error: String(error && error.message ? error.message : error) });
        });
    },
    act,
    ready,
    limitMs,
  );
}

// Types `text` one character a keystroke into the field `selector` finds
// (an input or a textarea, through its native value setter so React sees it),
// each after the frame that painted the one before. After each keystroke waits
// for `ready` (an expression over `typed`, the text so far) to hold and for the
// next frame. Resolves with { worstKeyMs, medianKeyMs, worst }: keystroke to
// painted result, and the longest frame gap over the whole typing.
export function typeInPage(driver, selector, text, ready = "true", { append = true } = {}) {
  return driver.executeAsyncScript(
    function (selector, text, ready, append) {
      const done = arguments[arguments.length - 1];
      const field = document.querySelector(selector);
      if (!field) return done({ error: `no field ${selector}` });
      const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      const setter = Object.getOwnPropertyDescriptor(prototype, "value").set;
      const holds = new Function("typed", `return (${ready})`);
      const watch = { last: performance.now(), worst: 0 };
      let on = true;
      const frame = (now) => {
        watch.worst = Math.max(watch.worst, now - watch.last);
        watch.last = now;
        if (on) requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      const base = append ? field.value : "";
      const keys = [];
      let index = 0;
      const next = () => {
        if (index === text.length) {
          on = false;
          const sorted = [...keys].sort((a, b) => a - b);
          return done({ worstKeyMs: sorted[sorted.length - 1], medianKeyMs: sorted[Math.floor(sorted.length / 2)], worst: watch.worst });
        }
        const typed = text.slice(0, index + 1);
        const start = performance.now();
        setter.call(field, base + typed);
        field.dispatchEvent(new Event("input", { bubbles: true }));
        const limit = start + 300_000;
        const check = () => {
          if (holds(typed)) {
            requestAnimationFrame(() => {
              keys.push(performance.now() - start);
              index += 1;
              setTimeout(next, 0);
            });
            return;
          }
          if (performance.now() > limit) {
            on = false;
            return done({ error: `never held after "${typed}": ${ready}` });
          }
          setTimeout(check, 1);
        };
        check();
      };
      next();
    },
    selector,
    text,
    ready,
    append,
  );
}

export const STALL_BUDGET_MS = 100;
export const KEY_BUDGET_MS = 50;

// One line per figure, marked against its budget the way bench/run.sh reads.
export function reportStall(label, { ms, worst, worstKeyMs, medianKeyMs, error }) {
  if (error) throw new Error(`${label}: ${error}`);
  const parts = [];
  if (ms !== undefined) parts.push(`work ${ms.toFixed(0)} ms`);
  if (medianKeyMs !== undefined) {
    const ok = worstKeyMs <= KEY_BUDGET_MS ? "ok" : "OVER BUDGET";
    parts.push(`keystroke to paint median ${medianKeyMs.toFixed(1)} ms, worst ${worstKeyMs.toFixed(1)} ms [budget: ≤ ${KEY_BUDGET_MS} ms] ${ok}`);
  }
  const stall = worst <= STALL_BUDGET_MS ? "ok" : "OVER BUDGET";
  parts.push(`longest frame gap ${worst.toFixed(0)} ms [budget: ≤ ${STALL_BUDGET_MS} ms] ${stall}`);
  console.log(`${label}: ${parts.join("; ")}`);
}

// For work that WebDriver starts (a file picked through an input, a click
// from outside): starts the same frame watch in the page; `stopFrameWatch`
// ends it and resolves with { ms, worst } since the start.
export function startFrameWatch(driver) {
  return driver.executeScript(() => {
    const watch = { start: performance.now(), last: performance.now(), worst: 0, on: true };
    const frame = (now) => {
      watch.worst = Math.max(watch.worst, now - watch.last);
      watch.last = now;
      if (watch.on) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    window.__benchFrameWatch = watch;
  });
}

export function stopFrameWatch(driver) {
  return driver.executeAsyncScript((done) => {
    const watch = window.__benchFrameWatch;
    if (!watch) return done({ error: "no frame watch running" });
    // One more frame: the one that shows the result.
    requestAnimationFrame(() => {
      watch.on = false;
      const now = performance.now();
      done({ ms: now - watch.start, worst: Math.max(watch.worst, now - watch.last) });
    });
  });
}
