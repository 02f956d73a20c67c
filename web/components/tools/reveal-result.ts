import { type RefObject, useEffect } from "react";

// How long after a press a result may still arrive: workers and file encoders
// answer later than the click.
const ARMED_MS = 10_000;

// Scrolls `panel` just far enough that `rect` is in view, as block "nearest"
// does, without moving the page around the panel. With `keep` (the box of the
// field being typed in) it only scrolls down, and no further than keeps that
// field's top in view.
function bringIntoView(panel: HTMLElement, rect: { top: number; bottom: number }, keep?: { top: number }) {
  const box = panel.getBoundingClientRect();
  const top = box.top + panel.clientTop;
  const bottom = top + panel.clientHeight;
  if (rect.top >= top && rect.bottom <= bottom) return;
  // Taller than the panel, or above it: its top goes to the panel's top.
  let delta = rect.top < top || rect.bottom - rect.top > panel.clientHeight ? rect.top - top : rect.bottom - bottom;
  if (keep) delta = Math.min(delta, keep.top - top);
  if (delta > 0 || !keep) panel.scrollTop += delta;
}

// After a button press inside the panel, the content the press adds (a result,
// an error) is brought into view, since results are drawn below the inputs and
// often past the panel's fold. A press anywhere else disarms it: the next
// tool's whole form, opened from the list, is not a result.
//
// Tools that answer while typing add their result without a press. That
// result is brought into view once per visit of the field typed in, and only
// as far as keeps the field in view: the focus stays where it is, the text
// being typed never leaves the screen, and later keystrokes never scroll.
export function useRevealNewResult(panelRef: RefObject<HTMLElement | null>) {
  useEffect(() => {
    const panel = panelRef.current;
    if (!panel) return;
    let armedUntil = 0;
    // The field whose typing may still bring a result into view, and the one that already did.
    let typedIn: HTMLElement | null = null;
    let revealedFor: EventTarget | null = null;
    const onInput = (event: Event) => {
      const target = event.target;
      if (!(target instanceof HTMLElement) || !panel.contains(target) || !target.matches("input, textarea, select")) return;
      // What the typing draws is no longer the answer to an earlier press.
      armedUntil = 0;
      if (target !== revealedFor) typedIn = target;
    };
    const onFocusOut = (event: FocusEvent) => {
      if (event.target === revealedFor) revealedFor = null;
      if (event.target === typedIn) typedIn = null;
    };
    const onClick = (event: MouseEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      armedUntil = target && panel.contains(target) && target.closest("button") ? performance.now() + ARMED_MS : 0;
    };
    // What of an element can be seen in the panel: inside a box of the panel
    // that scrolls on its own (a long list of fields), that box.
    const seenAs = (element: Element) => {
      let seen = element;
      for (let box = element.parentElement; box && box !== panel; box = box.parentElement) {
        const { overflowY } = getComputedStyle(box);
        if (overflowY !== "visible" && box.scrollHeight > box.clientHeight) seen = box;
      }
      return seen;
    };
    // The box around the added elements, or null while they take no room.
    const spanOf = (added: readonly Element[], throughScrollers = false) => {
      let top = Infinity;
      let bottom = -Infinity;
      for (const element of added) {
        if (!element.isConnected) continue;
        const rect = (throughScrollers ? seenAs(element) : element).getBoundingClientRect();
        if (rect.height < 1) continue;
        top = Math.min(top, rect.top);
        bottom = Math.max(bottom, rect.bottom);
      }
      return bottom > top ? { top, bottom } : null;
    };
    const observer = new MutationObserver((records) => {
      const pressed = performance.now() <= armedUntil;
      const typing = !pressed && typedIn !== null && typedIn === document.activeElement;
      if (!pressed && !typing) return;
      const added: Element[] = [];
      for (const record of records) for (const node of record.addedNodes) if (node instanceof Element && node.isConnected) added.push(node);
      const span = spanOf(added, typing);
      // Small additions (an icon swapped on a Copy button) are not a result.
      if (!span || span.bottom - span.top < 24) return;
      const field = typedIn;
      if (typing && field) {
        revealedFor = field;
        typedIn = null;
        bringIntoView(panel, span, field.getBoundingClientRect());
        return;
      }
      armedUntil = 0;
      bringIntoView(panel, span);
      // An image takes its room once it loads: the result is brought in again then.
      for (const element of added)
        for (const image of element.matches("img") ? [element] : element.querySelectorAll("img"))
          if (image instanceof HTMLImageElement && !image.complete)
            image.addEventListener(
              "load",
              () => {
                const grown = spanOf(added);
                if (grown) bringIntoView(panel, grown);
              },
              { once: true },
            );
    });
    document.addEventListener("click", onClick, true);
    document.addEventListener("input", onInput, true);
    document.addEventListener("focusout", onFocusOut, true);
    observer.observe(panel, { childList: true, subtree: true });
    return () => {
      document.removeEventListener("click", onClick, true);
      document.removeEventListener("input", onInput, true);
      document.removeEventListener("focusout", onFocusOut, true);
      observer.disconnect();
    };
  }, [panelRef]);
}
