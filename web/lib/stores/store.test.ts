import { describe, expect, test, vi } from "vitest";
import { createStore } from "./store";

describe("createStore", () => {
  test("tells every listener of a change once, and of an identical value never", () => {
    const list = ["a"];
    const store = createStore(list);
    const heard = vi.fn();
    store.subscribe(heard);

    store.set(list);
    store.update((current) => current);
    expect(heard).not.toHaveBeenCalled();
    expect(store.get()).toBe(list);

    store.update((current) => [...current, "b"]);
    expect(heard).toHaveBeenCalledTimes(1);
    expect(store.get()).toEqual(["a", "b"]);
    // The same snapshot until the next change.
    expect(store.get()).toBe(store.get());
  });

  test("a listener that unsubscribes another during a change does not make anyone else miss it", () => {
    const store = createStore(0);
    const order: string[] = [];
    let stopSecond = () => {};
    store.subscribe(() => {
      order.push("first");
      stopSecond();
    });
    stopSecond = store.subscribe(() => order.push("second"));
    store.subscribe(() => order.push("third"));
    store.set(1);
    store.set(2);
    expect(order).toEqual(["first", "second", "third", "first", "third"]);
  });

  test("work kept while observed starts with the first listener and stops with the last, every time", () => {
    const stop = vi.fn();
    const start = vi.fn(() => stop);
    const store = createStore(0, { whileObserved: start });
    const a = store.subscribe(() => {});
    const b = store.subscribe(() => {});
    expect(start).toHaveBeenCalledTimes(1);
    a();
    a();
    expect(stop).not.toHaveBeenCalled();
    b();
    expect(stop).toHaveBeenCalledTimes(1);
    b();
    expect(stop).toHaveBeenCalledTimes(1);
    store.subscribe(() => {})();
    expect([start.mock.calls.length, stop.mock.calls.length]).toEqual([2, 2]);
  });
});
