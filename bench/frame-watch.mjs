// Page-thread stalls as the user feels them: the longest gap between two
// animation frames while some work runs, and the time from a keystroke to the
// frame that paints its result. Every benchmark of a big input uses these, so
// their figures read the same way.

// The one frame watch, defined in the page: from its start, the longest gap
// between two animation frames, until `on` is cleared.
const FRAME_WATCH = [
  [],
  `const watch = { start: performance.now(), last: performance.now(), worst: 0, on: true };
const frame = (now) => {
  watch.worst = Math.max(watch.worst, now - watch.last);
  watch.last = now;
  if (watch.on) requestAnimationFrame(frame);
};
requestAnimationFrame(frame);
return watch;`,
];

// Runs `act` (a function body, run in the page) with a frame watch on, then
// waits for `ready` (an expression) to hold on a painted frame. Resolves with
// { ms, worst }: the time from the act and the longest frame gap meanwhile.
export async function timedInPage(driver, act, ready, { limitMs = 300_000 } = {}) {
  await definePageFunctions(driver, { __frameWatch: FRAME_WATCH, __frameWatchAct: [[], act], __frameWatchReady: [[], `return (${ready});`] });
  return driver.executeAsyncScript(
    function (act, ready, limitMs) {
      const done = arguments[arguments.length - 1];
      const watch = window.__frameWatch();
      const holds = window.__frameWatchReady;
      const start = performance.now();
      // The act runs in this task, as a user's input would, not in a later
      // microtask: React may flush its updates between the two.
      let acted;
      try {
        acted = window.__frameWatchAct();
      } catch (error) {
        acted = Promise.reject(error);
      }
      Promise.resolve(acted)
        .then(() => {
          const limit = start + limitMs;
          const check = () => {
            if (holds()) {
              // One more frame: the one that shows it.
              requestAnimationFrame(() => {
                watch.on = false;
                done({ ms: performance.now() - start, worst: Math.max(watch.worst, performance.now() - watch.last) });
              });
              return;
            }
            if (performance.now() > limit) {
              watch.on = false;
              return done({ error: `never held: ${ready}` });
            }
            setTimeout(check, 5);
          };
          check();
        })
        .catch((error) => {
          watch.on = false;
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
// next frame; or `ready` is { selector, attribute }: it holds once that element
// is there and its attribute, where it has one, equals the text typed so far.
// Resolves with { worstKeyMs, medianKeyMs, worst }: keystroke to painted
// result, and the longest frame gap over the whole typing.
// With `insert`, each character is inserted at the end the way a keystroke
// edits the field, instead of the whole value being set again: with a
// megabyte of text, setting it costs the engine far more than typing does.
export async function typeInPage(driver, selector, text, ready = "true", { append = true, insert = false } = {}) {
  if (typeof ready !== "string") {
    const [element, attribute] = [JSON.stringify(ready.selector), JSON.stringify(ready.attribute)];
    ready = `(() => { const e = document.querySelector(${element}); return e !== null && (!e.hasAttribute(${attribute}) || e.getAttribute(${attribute}) === typed); })()`;
  }
  await definePageFunctions(driver, { __frameWatch: FRAME_WATCH, __frameWatchTyped: [["typed"], `return (${ready});`] });
  return driver.executeAsyncScript(
    function (selector, text, ready, append, insert) {
      const done = arguments[arguments.length - 1];
      const field = document.querySelector(selector);
      if (!field) return done({ error: `no field ${selector}` });
      const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
      const setter = Object.getOwnPropertyDescriptor(prototype, "value").set;
      const holds = window.__frameWatchTyped;
      const watch = window.__frameWatch();
      const base = append && !insert ? field.value : "";
      const keys = [];
      let index = 0;
      const next = () => {
        if (index === text.length) {
          watch.on = false;
          const sorted = [...keys].sort((a, b) => a - b);
          return done({ worstKeyMs: sorted[sorted.length - 1], medianKeyMs: sorted[Math.floor(sorted.length / 2)], worst: watch.worst });
        }
        const typed = text.slice(0, index + 1);
        const start = performance.now();
        if (insert) {
          // The caret stays at the end after each insertion; clamped to the length.
          if (index === 0) {
            field.focus();
            field.setSelectionRange(2 ** 31 - 1, 2 ** 31 - 1);
          }
          document.execCommand("insertText", false, text[index]);
        } else {
          setter.call(field, base + typed);
          field.dispatchEvent(new Event("input", { bubbles: true }));
        }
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
            watch.on = false;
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
    insert,
  );
}

// The app's content security policy refuses `new Function` in the page, so the
// benchmark's own code is defined through the driver, which it does not bind.
function definePageFunctions(driver, functions) {
  const lines = Object.entries(functions).map(([name, [params, body]]) => `window.${name} = function (${params.join(", ")}) {\n${body}\n};`);
  return driver.executeScript(lines.join("\n"));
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
export async function startFrameWatch(driver) {
  await definePageFunctions(driver, { __frameWatch: FRAME_WATCH });
  return driver.executeScript(() => {
    window.__benchFrameWatch = window.__frameWatch();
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
