"use client";

import {
  elementScroll,
  observeElementOffset,
  observeElementRect,
  observeWindowOffset,
  observeWindowRect,
  useVirtualizer,
  windowScroll,
  type Virtualizer,
} from "@tanstack/react-virtual";
import { useLayoutEffect, useRef, useState, type ReactNode } from "react";

// Rows drawn past each edge of the window, so a quick scroll shows no gap.
const OVERSCAN = 10;

// How near the window a list that draws nothing while far comes back.
const NEAR_MARGIN_PX = 400;

// The shell's box the pages scroll in; a table drawn outside the shell
// scrolls with the window.
const SCROLL_BOX = "[data-scroll-box]";

// The virtualizer is typed for an element; the window stands in for one
// where no box scrolls.
type ScrollerVirtualizer = Virtualizer<Element, Element>;

const windowOf = (instance: ScrollerVirtualizer) => instance as unknown as Virtualizer<Window, Element>;
const isWindow = (instance: ScrollerVirtualizer) => instance.scrollElement !== null && !("ownerDocument" in instance.scrollElement);

const observeRect = (instance: ScrollerVirtualizer, cb: (rect: { width: number; height: number }) => void) =>
  isWindow(instance) ? observeWindowRect(windowOf(instance), cb) : observeElementRect(instance, cb);

const observeOffset = (instance: ScrollerVirtualizer, cb: (offset: number, isScrolling: boolean) => void) =>
  isWindow(instance) ? observeWindowOffset(windowOf(instance), cb) : observeElementOffset(instance, cb);

const scrollTo = (offset: number, options: { adjustments?: number; behavior?: ScrollBehavior }, instance: ScrollerVirtualizer) =>
  isWindow(instance) ? windowScroll(offset, options, windowOf(instance)) : elementScroll(offset, options, instance);

export interface WindowRows<E extends HTMLElement = HTMLTableSectionElement> {
  bodyRef: React.RefObject<E | null>;
  virtualizer: ScrollerVirtualizer;
  // The indexes to draw, in order.
  indexes: number[];
  // Spacer rows standing for the rows above and below the drawn ones.
  before: ReactNode;
  after: ReactNode;
}

// A long table body (or list, with `spacer` "li") scrolled with the page
// draws only the rows in view; each drawn row passes `data-index` and
// `ref={virtualizer.measureElement}`.
// `getItemKey` keeps its identity while the keys stay the same (useCallback
// on the rows it reads): a new one makes the virtualizer place every row
// again, on each scroll's render too.
// `keep` stays drawn (hidden when out of view): a drag's source row must
// outlive the scroll, or its dragend never arrives.
export function useWindowRows<E extends HTMLElement = HTMLTableSectionElement>({
  count,
  estimateSize,
  getItemKey,
  columns = 1,
  keep = null,
  spacer: spacerKind = "tr",
  gap = 0,
  urgent = true,
  overscan = OVERSCAN,
  far = "draw",
}: {
  count: number;
  estimateSize: (index: number) => number;
  getItemKey: (index: number) => string;
  columns?: number;
  keep?: number | null;
  spacer?: "tr" | "li";
  // The space between two rows, for a list laid out with a gap.
  gap?: number;
  // Whether a scroll draws the rows at once, within the scroll event; a list
  // beside another one scrolled with the page need not hold up its frames.
  urgent?: boolean;
  overscan?: number;
  // Whether a list wholly out of the window still draws the rows at its near
  // end. One of several lists stacked in a box ("skip") draws nothing there
  // until it comes near: a dozen unseen rows per list add up on a keystroke.
  far?: "draw" | "skip";
}): WindowRows<E> {
  const bodyRef = useRef<E>(null);
  const [near, setNear] = useState(true);
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (far !== "skip" || !body || typeof IntersectionObserver === "undefined") return;
    const observer = new IntersectionObserver((entries) => setNear(entries[entries.length - 1].isIntersecting), {
      root: body.closest(SCROLL_BOX),
      rootMargin: `${NEAR_MARGIN_PX}px 0px`,
    });
    observer.observe(body);
    return () => observer.disconnect();
  }, [far]);
  const [scrollMargin, setScrollMargin] = useState(0);
  // The table's offset within what scrolls. What stands above it (toolbars,
  // chips, cards, a tab shown) moves it, and any such change resizes the page.
  // A body not laid out (hidden while its list is empty) has no place: read
  // as one, it puts every row above the top, and each first measured row
  // scrolls the box by what it outgrew its estimate. It is measured once shown.
  useLayoutEffect(() => {
    const body = bodyRef.current;
    if (!body) return;
    const box = body.closest(SCROLL_BOX);
    const measure = () => {
      if (body.getClientRects().length === 0) return;
      setScrollMargin(
        Math.round(box ? body.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop : body.getBoundingClientRect().top + window.scrollY),
      );
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(body);
    for (const page of box ? box.children : [document.body]) observer.observe(page);
    return () => observer.disconnect();
  }, []);
  // No compiler memoizes this code, so nothing caches the virtualizer's
  // changing results.
  // eslint-disable-next-line react-hooks/incompatible-library
  const virtualizer = useVirtualizer<Element, Element>({
    count,
    estimateSize,
    getItemKey,
    overscan,
    scrollMargin,
    gap,
    useFlushSync: urgent,
    getScrollElement: () => bodyRef.current?.closest(SCROLL_BOX) ?? (typeof window === "undefined" ? null : (window as unknown as Element)),
    observeElementRect: observeRect,
    observeElementOffset: observeOffset,
    scrollToFn: scrollTo,
  });
  // A box that has no height yet (not laid out, or a DOM without layout)
  // gives no range; its first rows are drawn so the list is never blank.
  const unsized = virtualizer.scrollRect === null || virtualizer.scrollRect.height === 0;
  const drawn = near ? virtualizer.getVirtualItems() : [];
  const items = drawn.length === 0 && unsized ? virtualizer.measurementsCache.slice(0, 2 * overscan + 1) : drawn;
  const indexes = items.map((item) => item.index);
  if (keep !== null && keep < count && !indexes.includes(keep)) indexes.push(keep);
  indexes.sort((a, b) => a - b);

  const first = items[0];
  const last = items[items.length - 1];
  const top = first ? first.start - scrollMargin : 0;
  // A list that draws nothing keeps its whole height in one spacer.
  const bottom = last ? virtualizer.getTotalSize() - (last.end - scrollMargin) : count === 0 ? 0 : virtualizer.getTotalSize() + gap;
  // In a list laid out with a gap the spacer brings a gap of its own.
  const spacer = (height: number, slot: string) =>
    height - gap <= 0 ? null : spacerKind === "li" ? (
      <li aria-hidden="true" data-slot={slot} style={{ height: height - gap }} />
    ) : (
      <tr aria-hidden="true" data-slot={slot}>
        <td colSpan={columns} style={{ height, padding: 0, border: 0 }} />
      </tr>
    );
  return { bodyRef, virtualizer, indexes, before: spacer(top, "rows-before"), after: spacer(bottom, "rows-after") };
}

// Whether a kept row lies outside the drawn range (and so is drawn hidden).
export function outsideRange(rows: WindowRows<HTMLElement>, index: number): boolean {
  const items = rows.virtualizer.getVirtualItems();
  return items.length === 0 || index < items[0].index || index > items[items.length - 1].index;
}
